// What the sound device plays, and so what a file of the sound holds: the samples as they
// arrive, but 64-bit float narrowed to 32-bit float (no device takes it), and silence as
// zero, or the middle value for unsigned 8-bit sound. Both audio renderers hand their sinks
// samples made here, so the device and the file get the same ones.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/formats/pcm_format.h"

// The format in which the device plays samples that arrive in `format`.
PcmFormat DeviceFormatOf(const PcmFormat& format);

// Samples of one format made as the device plays them. One thread at a time.
class DeviceSamples {
public:
    // For samples that arrive in `input` (one of the five packed layouts); allocates its run
    // of silence here.
    explicit DeviceSamples(const PcmFormat& input = {});

    // DeviceFormatOf the input.
    const PcmFormat& Format() const { return device; }

    // `frames` whole frames of the input as the device takes them: the data itself, or a
    // narrowed copy that stays valid until the next call.
    const uint8_t* Of(const uint8_t* data, int64_t frames);

    // A run of SilenceFrames() silent frames in the device format.
    const uint8_t* Silence() const { return silence.data(); }
    int64_t SilenceFrames() const;

private:
    PcmFormat input;
    PcmFormat device;
    std::vector<uint8_t> narrowed;  // 32-bit copy of 64-bit input, reused
    std::vector<uint8_t> silence;
};
