// The meter on its own thread measures exactly what the meter itself measures from the same
// frames, however the frames arrive: runs that end inside a hand-over buffer, runs larger than
// two buffers, and a reading of the figures midway, after which the frames go on.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/media/audio_file/detail/metering_thread.h"
#include "platform/media/audio_file/loudness_meter.h"

namespace {

PcmFormat Stereo16() {
    PcmFormat format;
    format.sampleFormat = AV_SAMPLE_FMT_S16;
    format.sampleRate = 44100;
    format.channels = 2;
    return format;
}

// Noise whose level steps every second, so that the gates and peaks have something to do.
std::vector<int16_t> SteppedNoise(int seconds) {
    std::mt19937 generator(7);
    std::vector<int16_t> samples(static_cast<size_t>(seconds) * 44100 * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const int level = 1000 + static_cast<int>(i / (44100 * 2) % 5) * 5000;
        samples[i] = static_cast<int16_t>(static_cast<int>(generator() % (2 * level + 1)) - level);
    }
    return samples;
}

void ExpectSameFigures(const LoudnessMeter& expected, const LoudnessMeter& actual) {
    EXPECT_EQ(expected.Peak(), actual.Peak());
    EXPECT_EQ(expected.TruePeak(), actual.TruePeak());
    EXPECT_EQ(expected.IntegratedLoudness(), actual.IntegratedLoudness());
    EXPECT_EQ(expected.ShortTermLoudness(), actual.ShortTermLoudness());
}

TEST(MeteringThread, MeasuresWhatTheMeterMeasuresHoweverTheFramesArrive) {
    const std::vector<int16_t> samples = SteppedNoise(20);
    const int totalFrames = static_cast<int>(samples.size() / 2);
    // A buffer holds 65536 of these frames.
    const std::vector<int> runs = {1, 999, 65535, 65537, 140000, 7, 131072};
    LoudnessMeter direct(Stereo16());
    MeteringThread threaded(Stereo16());
    int frame = 0;
    for (size_t i = 0; frame < totalFrames; ++i) {
        const int frames = std::min(runs[i % runs.size()], totalFrames - frame);
        const auto* data = reinterpret_cast<const uint8_t*>(samples.data() + static_cast<size_t>(frame) * 2);
        direct.Add(data, frames);
        threaded.Add(data, frames);
        frame += frames;
        if (i == 9) ExpectSameFigures(direct, threaded.Measured());
    }
    ExpectSameFigures(direct, threaded.Measured());
    ASSERT_TRUE(direct.IntegratedLoudness().has_value());
    ASSERT_TRUE(direct.ShortTermLoudness().has_value());
}

TEST(MeteringThread, NothingGivenMeasuresNothing) {
    MeteringThread threaded(Stereo16());
    EXPECT_EQ(threaded.Measured().Peak(), 0.0);
    EXPECT_FALSE(threaded.Measured().IntegratedLoudness().has_value());
}

}  // namespace
