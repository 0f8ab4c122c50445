/*
 * Builds the byte stream that a capture is compared with: decoded samples go through the
 * amplifier's ProcessBuffer, and doubles are then narrowed to floats. The three functions must
 * agree on one rule, that "dbl" is the format whose played samples are smaller than its decoded
 * ones.
 */
#include "tests/support/played_reference.h"

#include <algorithm>
#include <cstring>

#include "amplifier/buffer_processing.h"
#include "amplifier/gain_state_for_testing.h"
#include "platform/dshow/wave_format.h"

std::vector<uint8_t> AmplifiedAsPlayed(const DecodedAudio& reference, size_t firstFrame) {
    const size_t frameBytes = static_cast<size_t>(reference.channels) * reference.bytesPerSample;
    // Clamped to the end, so that a start past the last frame gives an empty result instead of an
    // iterator beyond the buffer.
    const size_t skipped = std::min(firstFrame * frameBytes, reference.bytes.size());
    std::vector<uint8_t> bytes(reference.bytes.begin() + static_cast<ptrdiff_t>(skipped), reference.bytes.end());
    const bool isFloat = reference.sampleFormat == "flt" || reference.sampleFormat == "dbl";
    const StreamFormat format{reference.sampleRate, reference.bytesPerSample, reference.channels,
                              static_cast<uint16_t>(isFloat ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM)};
    ResetGainStateForTesting();
    ProcessBuffer(format, bytes.data(), static_cast<LONG>(bytes.size()));
    if (reference.sampleFormat != "dbl") return bytes;
    // Each 8-byte double becomes a 4-byte float, so 16 bytes of input give 8 of output.
    std::vector<uint8_t> narrowed(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size() / 8; ++i) {
        double wide;
        std::memcpy(&wide, bytes.data() + i * 8, 8);
        const auto narrow = static_cast<float>(wide);
        std::memcpy(narrowed.data() + i * 4, &narrow, 4);
    }
    return narrowed;
}

size_t PlayedFrameBytes(const DecodedAudio& reference) {
    return static_cast<size_t>(reference.channels) * (reference.sampleFormat == "dbl" ? 4 : reference.bytesPerSample);
}

uint8_t PlayedSilence(const DecodedAudio& reference) { return reference.sampleFormat == "u8" ? 0x80 : 0; }
