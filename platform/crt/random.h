// The player's pseudo-random draws: a 15-bit generator (0 .. kRandMax) in a namespace of its
// own. This C library's rand() reaches 2^31 - 1, which the placement arithmetic must never
// see, and its own rand/srand stay untouched for everyone else in the process.
// Not thread-safe, like the C one: the GUI thread alone draws.
#pragma once

#include <cstdint>
#include <functional>

namespace crt {

constexpr int kRandMax = 32767;

// Restarts the sequence; the same seed gives the same draws.
void srand(uint32_t seed);

// The next draw, 0 .. kRandMax.
int rand();

// Tests only: rand() returns source() instead of drawing; an empty function restores the
// generator (its sequence continues where it was).
void SetDrawSourceForTesting(std::function<int()> source);

}  // namespace crt
