// What the audio device should play for a file: its independently decoded audio passed
// through the amplifier's buffer processing from a fresh gain state, in the device's format
// (64-bit float is played as 32-bit). Compare it with the disk driver's capture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/test_media.h"

// The reference from `firstFrame` on, amplified in one pass from the gain stage's initial
// state (which this resets).
std::vector<uint8_t> AmplifiedAsPlayed(const DecodedAudio& reference, size_t firstFrame = 0);

// Bytes per frame, and the value of a silent byte, as the device plays the reference.
size_t PlayedFrameBytes(const DecodedAudio& reference);
uint8_t PlayedSilence(const DecodedAudio& reference);
