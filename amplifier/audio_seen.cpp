/*
 * Defines the process-wide flag, which starts false before any buffer arrives.
 */
#include "amplifier/audio_seen.h"

std::atomic<bool> audioSeen{false};
