/*
 * Pins how PCM is handed to an audio device: which format the device is given, how sample data is
 * turned into it, and which bytes count as silence. DeviceFormatOf answers the first alone, while
 * a DeviceSamples is built for one source format and then converts buffers by frame count and
 * offers ready-made silence.
 */
#include "platform/media/formats/device_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

TEST(DeviceSamples, TheDeviceGets64BitFloatAs32BitFloatAndAllElseUnchanged) {
    EXPECT_EQ(DeviceFormatOf(PcmFormat{AV_SAMPLE_FMT_DBL, 48000, 2}).sampleFormat, AV_SAMPLE_FMT_FLT);
    for (const AVSampleFormat kept : {AV_SAMPLE_FMT_U8, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_FLT}) {
        const PcmFormat format{kept, 48000, 2};
        EXPECT_EQ(DeviceFormatOf(format), format);
    }
}

TEST(DeviceSamples, SixtyFourBitFloatIsNarrowedAndEverythingElsePassesAsItIs) {
    std::vector<double> wide(3 * 2);
    std::vector<float> narrow(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        // The first value is 0.4, which no float holds exactly, so the narrowing has to round, and
        // the byte comparison below demands the same rounding as a static_cast.
        wide[i] = 0.1 + 0.3 / (1.0 + static_cast<double>(i));
        narrow[i] = static_cast<float>(wide[i]);
    }
    DeviceSamples doubles(PcmFormat{AV_SAMPLE_FMT_DBL, 8000, 2});
    const uint8_t* made = doubles.Of(reinterpret_cast<const uint8_t*>(wide.data()), 3);
    EXPECT_EQ(std::memcmp(made, narrow.data(), narrow.size() * sizeof(float)), 0);

    const std::vector<int16_t> shorts(8, 1234);
    DeviceSamples kept(PcmFormat{AV_SAMPLE_FMT_S16, 8000, 2});
    const auto* data = reinterpret_cast<const uint8_t*>(shorts.data());
    EXPECT_EQ(kept.Of(data, 4), data) << "no copy";
}

TEST(DeviceSamples, SilenceIsZeroAndTheMiddleCodeForEightBits) {
    // Eight-bit samples are unsigned, so rest is the midpoint 0x80; zero bytes there would be the
    // lowest level.
    const std::pair<AVSampleFormat, uint8_t> cases[] = {
        {AV_SAMPLE_FMT_U8, 0x80}, {AV_SAMPLE_FMT_S16, 0}, {AV_SAMPLE_FMT_S32, 0}, {AV_SAMPLE_FMT_FLT, 0}, {AV_SAMPLE_FMT_DBL, 0}};
    for (const auto& [sampleFormat, silent] : cases) {
        const DeviceSamples samples(PcmFormat{sampleFormat, 8000, 3});
        const size_t bytes = static_cast<size_t>(samples.SilenceFrames() * samples.Format().BytesPerFrame());
        // Without this an empty silence would pass, as all_of is true of an empty range.
        ASSERT_GT(bytes, 0u) << sampleFormat;
        EXPECT_TRUE(std::all_of(samples.Silence(), samples.Silence() + bytes, [&](uint8_t b) { return b == silent; })) << sampleFormat;
    }
}

}  // namespace
