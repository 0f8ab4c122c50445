// The meter against the loudness standard's own test signals (1 kHz sines whose integrated
// loudness equals their level in dBFS, with the gates' test sequences), at two rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/media/audio_file/loudness_meter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Segment {
    double seconds;
    double levelDb;  // sine amplitude in dBFS; -inf for silence
};

// A mask of 0 gives no speaker positions, which is enough for the mono and stereo tests.
PcmFormat FloatFormat(int rate, int channels, uint64_t mask = 0) {
    PcmFormat format;
    format.sampleFormat = AV_SAMPLE_FMT_FLT;
    format.sampleRate = rate;
    format.channels = channels;
    format.channelMask = mask;
    return format;
}

// A 1 kHz sine in the channels that `active` marks, fed to the meter in 4410-frame buffers
// (not a multiple of the 100 ms step at 48 kHz).
LoudnessMeter Measure(const PcmFormat& format, const std::vector<Segment>& segments, const std::vector<bool>& active) {
    LoudnessMeter meter(format);
    std::vector<float> buffer;
    // Runs on across segments, so the sine keeps its phase where the level changes.
    int64_t frame = 0;
    for (const Segment& segment : segments) {
        // -20 dB gives 0.1, and -inf gives exactly 0.
        const double amplitude = std::pow(10.0, segment.levelDb / 20.0);
        const auto frames = static_cast<int64_t>(segment.seconds * format.sampleRate);
        for (int64_t done = 0; done < frames;) {
            // The last buffer of a segment is shorter: 5 s at 48 kHz are 240000 frames, that is 54
            // full buffers and one of 1860.
            const int64_t count = std::min<int64_t>(4410, frames - done);
            // Cleared each time, so channels that are not active stay silent. The loop below needs
            // an entry in active for every channel.
            buffer.assign(static_cast<size_t>(count * format.channels), 0.0f);
            for (int64_t i = 0; i < count; ++i) {
                const auto value = static_cast<float>(amplitude * std::sin(2.0 * kPi * 1000.0 * static_cast<double>(frame + i) / format.sampleRate));
                for (int c = 0; c < format.channels; ++c) {
                    if (active[static_cast<size_t>(c)]) buffer[static_cast<size_t>(i * format.channels + c)] = value;
                }
            }
            // The count is in frames, not in single floats.
            meter.Add(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<int>(count));
            frame += count;
            done += count;
        }
    }
    return meter;
}

TEST(LoudnessMeter, MeetsTheStandardsTestSignalsAtEitherRate) {
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        double loudness;
    };
    const Case cases[] = {
        {"sine at -23 dBFS", {{20.0, -23.0}}, -23.0},
        {"sine at -33 dBFS", {{20.0, -33.0}}, -33.0},
        {"relative gate drops the quieter parts", {{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}}, -23.0},
        {"absolute gate drops what is below -70", {{10.0, -72.0}, {10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}, {10.0, -72.0}}, -23.0},
    };
    for (const int rate : {48000, 44100}) {
        for (const Case& c : cases) {
            const LoudnessMeter meter = Measure(FloatFormat(rate, 2), c.segments, {true, true});
            ASSERT_TRUE(meter.IntegratedLoudness()) << c.name << " at " << rate;
            EXPECT_NEAR(*meter.IntegratedLoudness(), c.loudness, 0.1) << c.name << " at " << rate;
        }
    }
}

TEST(LoudnessMeter, SurroundChannelsWeighMoreAndTheLowFrequencyChannelNotAtAll) {
    const uint64_t surround = AV_CH_LAYOUT_5POINT1;  // L R C LFE SL SR
    const auto level = [&](int channel) {
        std::vector<bool> active(6, false);
        active[static_cast<size_t>(channel)] = true;
        return Measure(FloatFormat(48000, 6, surround), {{5.0, -20.0}}, active).IntegratedLoudness();
    };
    ASSERT_TRUE(level(0) && level(2) && level(4));
    EXPECT_NEAR(*level(2), *level(0), 1e-9);
    EXPECT_NEAR(*level(4) - *level(0), 10.0 * std::log10(1.41), 1e-6);
    EXPECT_FALSE(level(3));
}

// One channel of a tone, faded in and out over 5 ms: an abrupt step from silence would reach
// above what the meter's interpolation sees.
std::vector<float> Tone(double frequency, double amplitude, double phase, int frames, int rate = 48000) {
    std::vector<float> samples(static_cast<size_t>(frames));
    const double fadeFrames = 0.005 * rate;
    for (int i = 0; i < frames; ++i) {
        const double fade = std::min({1.0, i / fadeFrames, (frames - 1 - i) / fadeFrames});
        samples[static_cast<size_t>(i)] = static_cast<float>(fade * amplitude * std::sin(2.0 * kPi * frequency * i / rate + phase));
    }
    return samples;
}

TEST(LoudnessMeter, SilenceSoundShorterThanABlockAndRatesBelowTheWeightingHaveNoLoudness) {
    EXPECT_FALSE(Measure(FloatFormat(48000, 2), {{3.0, -200.0}}, {true, true}).IntegratedLoudness());
    EXPECT_FALSE(Measure(FloatFormat(48000, 2), {{0.39, -10.0}}, {true, true}).IntegratedLoudness());
    // At 1 kHz the weighting's shelf lies beyond half the rate: the peaks are measured, the
    // loudness is not.
    LoudnessMeter slow(FloatFormat(1000, 1));
    const std::vector<float> tone = Tone(100.0, std::pow(10.0, -10.0 / 20.0), 0.0, 20000, 1000);
    slow.Add(reinterpret_cast<const uint8_t*>(tone.data()), static_cast<int>(tone.size()));
    EXPECT_FALSE(slow.IntegratedLoudness());
    EXPECT_NEAR(20.0 * std::log10(slow.TruePeak()), -10.0, 0.1);
    // The lowest rate the weighting takes.
    EXPECT_TRUE(Measure(FloatFormat(3400, 1), {{5.0, -20.0}}, {true}).IntegratedLoudness());
}

TEST(LoudnessMeter, TruePeakFindsThePeaksBetweenTheSamples) {
    struct Case {
        const char* name;
        std::vector<float> samples;
        double samplePeak;
        double truePeak;
        double within;  // of the true peak, relative
    };
    std::vector<float> endsBetweenTwoFrames(480, 0.0f);
    endsBetweenTwoFrames[478] = endsBetweenTwoFrames[479] = 0.6f;
    const Case cases[] = {
        // A quarter of the rate, sampled halfway between its crests: 3 dB above its samples.
        {"sine at 12 kHz", Tone(12000.0, 0.5, kPi / 4.0, 4800), 0.5 * std::sqrt(0.5), 0.5, 0.006},
        // 48 samples a period, one on each crest.
        {"sine at 1 kHz", Tone(1000.0, 0.5, 0.0, 4800), 0.5, 0.5, 0.006},
        // The sound is taken to end in silence: its true peak, between the last two frames,
        // is 0.6 (sinc(0.5) + sinc(-0.5)), as far as 12 taps a point see such a pulse.
        {"a peak between the last two frames", endsBetweenTwoFrames, 0.6, 0.6 * 4.0 / kPi, 0.02},
        {"silence", std::vector<float>(480, 0.0f), 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        LoudnessMeter meter(FloatFormat(48000, 1));
        meter.Add(reinterpret_cast<const uint8_t*>(c.samples.data()), static_cast<int>(c.samples.size()));
        EXPECT_NEAR(meter.Peak(), c.samplePeak, 1e-6) << c.name;
        EXPECT_NEAR(meter.TruePeak(), c.truePeak, c.within * c.truePeak) << c.name;
    }
}

TEST(LoudnessMeter, PeakIsTheLargestMagnitudeInEveryLayout) {
    struct Case {
        AVSampleFormat format;
        std::vector<uint8_t> bytes;  // one channel
        double peak;
    };
    const int16_t s16[] = {100, -32768, 5};
    const int32_t s32[] = {1 << 30, -(1 << 29)};
    const float flt[] = {0.25f, -0.75f};
    const double dbl[] = {0.125, -0.625};
    const auto bytesOf = [](const void* data, size_t size) {
        const auto* begin = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(begin, begin + size);
    };
    const Case cases[] = {
        {AV_SAMPLE_FMT_U8, {128, 192, 100}, 0.5},
        {AV_SAMPLE_FMT_S16, bytesOf(s16, sizeof s16), 1.0},
        {AV_SAMPLE_FMT_S32, bytesOf(s32, sizeof s32), 0.5},
        {AV_SAMPLE_FMT_FLT, bytesOf(flt, sizeof flt), 0.75},
        {AV_SAMPLE_FMT_DBL, bytesOf(dbl, sizeof dbl), 0.625},
    };
    for (const Case& c : cases) {
        PcmFormat format = FloatFormat(8000, 1);
        format.sampleFormat = c.format;
        LoudnessMeter meter(format);
        meter.Add(c.bytes.data(), static_cast<int>(c.bytes.size()) / av_get_bytes_per_sample(c.format));
        EXPECT_DOUBLE_EQ(meter.Peak(), c.peak) << av_get_sample_fmt_name(c.format);
    }
}

// Short-term loudness is the last 3 s alone: a sine's level once 3 s of it are in, none before
// 3 s have been measured at all; the loudness of silence is -infinity.
TEST(LoudnessMeter, ShortTermLoudnessIsThatOfTheLastThreeSeconds) {
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        std::optional<double> loudness;
    };
    const double silent = -std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"under 3 s", {{2.9, -23.0}}, std::nullopt},
        {"a sine at -23 dBFS", {{3.0, -23.0}}, -23.0},
        {"a quiet start is forgotten", {{10.0, -36.0}, {3.05, -23.0}}, -23.0},
        {"and a loud one", {{10.0, -10.0}, {3.05, -33.0}}, -33.0},
        {"digital silence", {{3.0, silent}}, silent},
    };
    for (const int rate : {48000, 44100}) {
        for (const Case& c : cases) {
            const std::optional<double> measured = Measure(FloatFormat(rate, 2), c.segments, {true, true}).ShortTermLoudness();
            ASSERT_EQ(measured.has_value(), c.loudness.has_value()) << c.name << " at " << rate;
            if (!c.loudness) continue;
            if (std::isinf(*c.loudness)) {
                EXPECT_EQ(*measured, *c.loudness) << c.name;
            } else {
                EXPECT_NEAR(*measured, *c.loudness, 0.1) << c.name << " at " << rate;
            }
        }
    }
}

// The recent peak forgets what is older than the last second and its tenth under way.
TEST(LoudnessMeter, RecentPeakIsThePeakOfTheLastSecond) {
    const PcmFormat format = FloatFormat(48000, 2);
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        double peakDb;  // recent peak
        double allDb;   // peak of everything
    };
    const Case cases[] = {
        {"a loud start 2 s ago", {{1.0, -3.0}, {2.0, -20.0}}, -20.0, -3.0},
        {"loud 0.5 s ago", {{1.0, -20.0}, {0.5, -3.0}, {0.5, -20.0}}, -3.0, -3.0},
        {"the tenth under way", {{2.0, -20.0}, {0.05, -6.0}}, -6.0, -6.0},
    };
    for (const Case& c : cases) {
        const LoudnessMeter meter = Measure(format, c.segments, {true, true});
        EXPECT_NEAR(20.0 * std::log10(meter.RecentPeak()), c.peakDb, 0.01) << c.name;
        EXPECT_NEAR(20.0 * std::log10(meter.Peak()), c.allDb, 0.01) << c.name;
    }
}

}  // namespace
