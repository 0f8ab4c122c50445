#include "platform/media/formats/device_samples.h"

#include <cstring>

namespace {

// Long enough that a gap is written in few runs, short enough to stay small at 8 channels.
constexpr int64_t kSilenceFrames = 4096;

}  // namespace

PcmFormat DeviceFormatOf(const PcmFormat& format) {
    PcmFormat device = format;
    if (device.sampleFormat == AV_SAMPLE_FMT_DBL) device.sampleFormat = AV_SAMPLE_FMT_FLT;
    return device;
}

DeviceSamples::DeviceSamples(const PcmFormat& input) : input(input), device(DeviceFormatOf(input)) {
    // Unsigned 8-bit sound is silent at its middle value.
    silence.assign(static_cast<size_t>(kSilenceFrames) * static_cast<size_t>(device.BytesPerFrame()),
                   device.sampleFormat == AV_SAMPLE_FMT_U8 ? 0x80 : 0x00);
}

int64_t DeviceSamples::SilenceFrames() const { return silence.empty() ? 0 : kSilenceFrames; }

const uint8_t* DeviceSamples::Of(const uint8_t* data, int64_t frames) {
    if (input.sampleFormat != AV_SAMPLE_FMT_DBL) return data;
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(input.channels);
    if (narrowed.size() < count * sizeof(float)) narrowed.resize(count * sizeof(float));
    for (size_t i = 0; i < count; ++i) {
        double wide;
        std::memcpy(&wide, data + i * sizeof wide, sizeof wide);
        const auto narrow = static_cast<float>(wide);
        std::memcpy(narrowed.data() + i * sizeof narrow, &narrow, sizeof narrow);
    }
    return narrowed.data();
}
