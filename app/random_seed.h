// The seed of the player's random draws: the media path and the clock.
#pragma once

#include <cstdint>

#include "app/wide_text.h"

// The sum of the code units of `lastArgument` (a terminating 0 adds nothing) plus
// `timeSeconds`, wrapping as unsigned 32-bit arithmetic.
uint32_t RandomSeed(const WideText& lastArgument, uint32_t timeSeconds);
