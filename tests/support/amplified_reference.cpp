/*
 * Computes the bytes the audio device should have played for a decoded input. AmplifiedReference
 * drops the leading frames, amplifies the rest in place and narrows 64-bit float last, while
 * DeviceFrameBytes and DeviceSilence describe that same output so that callers can step through
 * it.
 */
#include "tests/support/amplified_reference.h"

#include <cstring>

#include "amplifier/buffer_processing.h"
#include "amplifier/gain_state_for_testing.h"
#include "platform/dshow/wave_format.h"

namespace {

// Copies through memcpy because a byte vector may not be read as doubles directly.
std::vector<uint8_t> NarrowedToFloat(const std::vector<uint8_t>& doubles) {
    std::vector<uint8_t> narrowed(doubles.size() / 2);
    for (size_t i = 0; i < doubles.size() / 8; ++i) {
        double wide;
        std::memcpy(&wide, doubles.data() + i * 8, 8);
        const auto narrow = static_cast<float>(wide);
        std::memcpy(narrowed.data() + i * 4, &narrow, 4);
    }
    return narrowed;
}

}  // namespace

std::vector<uint8_t> AmplifiedReference(const DecodedAudio& reference, size_t firstFrame) {
    const size_t frameBytes = static_cast<size_t>(reference.channels) * reference.bytesPerSample;
    // Counts in frames: for 16-bit stereo, frame 10 starts at byte 40. `firstFrame` must not
    // exceed the frames present.
    std::vector<uint8_t> bytes(reference.bytes.begin() + static_cast<ptrdiff_t>(firstFrame * frameBytes),
                               reference.bytes.end());
    const bool isFloat = reference.sampleFormat == "flt" || reference.sampleFormat == "dbl";
    const StreamFormat format{reference.sampleRate, reference.bytesPerSample, reference.channels,
                              static_cast<uint16_t>(isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM)};
    // Gain carries over between buffers, so without this the result would depend on what was
    // processed earlier.
    ResetGainStateForTesting();
    ProcessBuffer(format, bytes.data(), static_cast<LONG>(bytes.size()));
    return reference.sampleFormat == "dbl" ? NarrowedToFloat(bytes) : bytes;
}

size_t DeviceFrameBytes(const DecodedAudio& reference) {
    return static_cast<size_t>(reference.channels) * (reference.sampleFormat == "dbl" ? 4 : reference.bytesPerSample);
}

// Unsigned 8-bit samples are centred on 128; the other formats have zero bytes at rest.
uint8_t DeviceSilence(const DecodedAudio& reference) { return reference.sampleFormat == "u8" ? 0x80 : 0; }
