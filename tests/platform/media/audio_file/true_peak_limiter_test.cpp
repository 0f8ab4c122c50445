// The limiter's rules, on sound whose true peaks are found here by an independent, finer
// interpolation (16 points a sample, 128 taps): the ceiling holds, sound below it passes
// unchanged, the gain falls only within the look-ahead before a peak and comes back with the
// release's time constant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/media/audio_file/detail/true_peak_limiter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The largest magnitude of one channel between its samples, by a Kaiser-windowed sinc at 16
// points a sample (silence around the sound).
double ReferenceTruePeak(const std::vector<float>& samples, int channels, int channel) {
    constexpr int kReach = 64;
    constexpr int kPoints = 16;
    std::vector<std::vector<double>> weights(kPoints, std::vector<double>(2 * kReach));
    for (int point = 1; point < kPoints; ++point) {
        for (int j = -kReach + 1; j <= kReach; ++j) {
            const double distance = j - static_cast<double>(point) / kPoints;
            const double ratio = distance / (kReach + 1);
            const double window = std::cyl_bessel_i(0.0, 10.0 * std::sqrt(1.0 - ratio * ratio)) / std::cyl_bessel_i(0.0, 10.0);
            weights[point][static_cast<size_t>(j + kReach - 1)] = std::sin(kPi * distance) / (kPi * distance) * window;
        }
    }
    const auto frames = static_cast<int64_t>(samples.size()) / channels;
    const auto at = [&](int64_t frame) {
        return frame < 0 || frame >= frames ? 0.0 : static_cast<double>(samples[static_cast<size_t>(frame * channels + channel)]);
    };
    double peak = 0.0;
    for (int64_t frame = -1; frame < frames; ++frame) {
        peak = std::max(peak, std::fabs(at(frame)));
        for (int point = 1; point < kPoints; ++point) {
            double value = 0.0;
            for (int j = -kReach + 1; j <= kReach; ++j) value += at(frame + j) * weights[point][static_cast<size_t>(j + kReach - 1)];
            peak = std::max(peak, std::fabs(value));
        }
    }
    return peak;
}

struct Signal {
    int rate;
    int channels;
    double seconds;
    // The sample of a frame and channel.
    double (*sample)(int64_t frame, int channel, int rate);
};

// Through the limiter in buffers of 1000 frames, followed by its latency of silence; the
// output realigned with the input.
std::vector<float> Limited(const std::vector<float>& input, const Signal& signal) {
    TruePeakLimiter limiter(signal.channels, signal.rate);
    std::vector<float> run = input;
    run.resize(input.size() + static_cast<size_t>(limiter.Latency() * signal.channels), 0.0f);
    const auto frames = static_cast<int>(run.size() / static_cast<size_t>(signal.channels));
    for (int start = 0; start < frames; start += 1000) {
        limiter.Process(run.data() + static_cast<ptrdiff_t>(start) * signal.channels, std::min(1000, frames - start));
    }
    return std::vector<float>(run.begin() + static_cast<ptrdiff_t>(limiter.Latency()) * signal.channels, run.end());
}

std::vector<float> Samples(const Signal& signal) {
    const auto frames = static_cast<int64_t>(signal.seconds * signal.rate);
    std::vector<float> samples(static_cast<size_t>(frames * signal.channels));
    for (int64_t frame = 0; frame < frames; ++frame) {
        for (int c = 0; c < signal.channels; ++c) {
            samples[static_cast<size_t>(frame * signal.channels + c)] = static_cast<float>(signal.sample(frame, c, signal.rate));
        }
    }
    return samples;
}

double Sine(double frequency, double amplitude, int64_t frame, int rate) {
    return amplitude * std::sin(2.0 * kPi * frequency * static_cast<double>(frame) / rate);
}

// A sine four times beyond full scale, clipped: a clipped master's square edges, whose true
// peaks lie well above its samples. The channels a little out of step; 10 ms fades at both
// ends, where an abrupt step from silence would reach above what any finite interpolator
// sees.
double ClippedSine(int64_t frame, int channel, int rate) {
    const double fade = std::min({1.0, frame / (0.01 * rate), (0.3 * rate - 1 - frame) / (0.01 * rate)});
    return fade * std::clamp(Sine(997.0, 4.0, frame + 3 * channel, rate), -1.0, 1.0);
}

double BelowTheCeiling(int64_t frame, int, int rate) { return Sine(1000.0, 0.75, frame, rate); }

// A -6 dBFS tone with one full-scale sample in it, at a quarter of a second.
int64_t LonePeakFrame(int rate) { return rate / 4; }
double LonePeak(int64_t frame, int, int rate) { return frame == LonePeakFrame(rate) ? 1.0 : Sine(200.0, 0.5, frame, rate); }

struct Case {
    const char* name;
    Signal signal;
    bool unchanged;   // every frame comes out as it went in
    bool lonePeak;    // the gain falls only before LonePeakFrame and is released after it
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class TruePeakLimiterRules : public testing::TestWithParam<Case> {};

TEST_P(TruePeakLimiterRules, HoldTheCeilingWithTheLookAheadAndTheRelease) {
    const Case& c = GetParam();
    const std::vector<float> input = Samples(c.signal);
    const std::vector<float> output = Limited(input, c.signal);
    const int channels = c.signal.channels;
    if (c.unchanged) {
        EXPECT_TRUE(output == input);
        return;
    }
    // Sound above the ceiling is brought to it, not below, as far as four points a sample
    // see: within 0.1 dB of it.
    for (int channel = 0; channel < channels; ++channel) {
        const double peak = ReferenceTruePeak(output, channels, channel);
        EXPECT_LE(peak, TruePeakLimiter::kCeiling * 1.0116) << "channel " << channel;
        EXPECT_GT(peak, TruePeakLimiter::kCeiling * 0.97) << "channel " << channel;
    }
    if (!c.lonePeak) return;
    const int rate = c.signal.rate;
    const int64_t peak = LonePeakFrame(rate);
    const auto gain = [&](int64_t frame) { return output[static_cast<size_t>(frame)] / input[static_cast<size_t>(frame)]; };
    // Untouched until the look-ahead (and the interpolator's reach) before the peak ...
    const auto lookAhead = static_cast<int64_t>(std::lround(TruePeakLimiter::kLookAheadSeconds * rate));
    for (int64_t frame = 0; frame < peak - lookAhead - 8; ++frame) {
        ASSERT_EQ(output[static_cast<size_t>(frame)], input[static_cast<size_t>(frame)]) << "frame " << frame;
    }
    // ... then falling all the way to it, where the peak meets the ceiling ...
    EXPECT_LT(gain(peak - lookAhead / 2), 0.99);
    EXPECT_NEAR(output[static_cast<size_t>(peak)], TruePeakLimiter::kCeiling, 0.002);
    // ... and back with the release: about 1 - 1/e of the way after one time constant, more
    // than 99 % of it after five.
    const double cut = 1.0 - gain(peak);
    const auto release = static_cast<int64_t>(TruePeakLimiter::kReleaseSeconds * rate);
    EXPECT_NEAR((1.0 - gain(peak + release)) / cut, std::exp(-1.0), 0.05);
    EXPECT_LT((1.0 - gain(peak + 5 * release)) / cut, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, TruePeakLimiterRules,
    testing::Values(Case{"BelowTheCeilingUnchanged", {48000, 2, 0.5, BelowTheCeiling}, true, false},
                    Case{"LonePeakAt44k", {44100, 1, 0.6, LonePeak}, false, true},
                    Case{"LonePeakAt96k", {96000, 1, 0.6, LonePeak}, false, true},
                    Case{"ClippedSineAt44k", {44100, 2, 0.3, ClippedSine}, false, false},
                    Case{"ClippedSineAt48k", {48000, 2, 0.3, ClippedSine}, false, false},
                    Case{"ClippedSineAt96k", {96000, 2, 0.3, ClippedSine}, false, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
