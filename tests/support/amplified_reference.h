// What SDL's disk device must have played for a decoded input: every sample passed through
// the amplifier's ProcessBuffer from a fresh gain state, in the device's format. Resets the
// process-wide gain state of the calling process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/test_media.h"

// The reference from `firstFrame` on, amplified; 64-bit float is played as 32-bit.
std::vector<uint8_t> AmplifiedReference(const DecodedAudio& reference, size_t firstFrame = 0);

// Bytes of one frame as the device plays it, and the byte value of its silence.
size_t DeviceFrameBytes(const DecodedAudio& reference);
uint8_t DeviceSilence(const DecodedAudio& reference);
