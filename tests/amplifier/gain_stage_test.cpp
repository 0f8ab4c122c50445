#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "amplifier/gain_stage.h"
#include "amplifier/gain_state_for_testing.h"
#include "tests/amplifier/mpfr_powers.h"

namespace {

constexpr int32_t kChannels = 2;
constexpr int32_t kRate = 44100;

uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Bit-for-bit equality; the message shows both values in full.
::testing::AssertionResult SameBits(double actual, double expected) {
    if (Bits(actual) == Bits(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << "got " << actual << " (" << std::defaultfloat
                                         << std::setprecision(17) << actual << "), expected " << expected;
}

double Amplify(double x, int32_t channels = kChannels, int32_t rate = kRate) {
    AmplifySample(x, channels, rate);
    return x;
}

void ExpectState(const GainState& actual, const GainState& expected) {
    EXPECT_TRUE(SameBits(actual.gain, expected.gain)) << "gain";
    EXPECT_TRUE(SameBits(actual.meanLevel, expected.meanLevel)) << "meanLevel";
    EXPECT_TRUE(SameBits(actual.inverseLevel, expected.inverseLevel)) << "inverseLevel";
    EXPECT_TRUE(SameBits(actual.blend, expected.blend)) << "blend";
    EXPECT_TRUE(SameBits(actual.blendVelocity, expected.blendVelocity)) << "blendVelocity";
}

constexpr GainState kInitial = {4.0, 0.03125, 1.0, 1.0, 0.0};

class GainStage : public ::testing::Test {
protected:
    void SetUp() override { ResetGainStateForTesting(); }
    void TearDown() override { ResetGainStateForTesting(); }
};

TEST_F(GainStage, StartsFromTheInitialState) { ExpectState(ReadGainStateForTesting(), kInitial); }

// One sample from the initial state; unset fields are not checked.
struct FirstSample {
    double input;
    double output;
    double gain;
    std::optional<double> meanLevel = std::nullopt;
    std::optional<double> inverseLevel = std::nullopt;
    std::optional<double> blend = std::nullopt;
    std::optional<double> blendVelocity = std::nullopt;
};

void PrintTo(const FirstSample& c, std::ostream* out) { *out << "input " << c.input; }

class FirstSampleFromInitialState : public GainStage, public ::testing::WithParamInterface<FirstSample> {};

TEST_P(FirstSampleFromInitialState, GivesTheWorkedValues) {
    const FirstSample& c = GetParam();
    EXPECT_TRUE(SameBits(Amplify(c.input), c.output)) << "output";
    const GainState state = ReadGainStateForTesting();
    EXPECT_TRUE(SameBits(state.gain, c.gain)) << "gain";
    if (c.meanLevel) {
        EXPECT_TRUE(SameBits(state.meanLevel, *c.meanLevel)) << "meanLevel";
    }
    if (c.inverseLevel) {
        EXPECT_TRUE(SameBits(state.inverseLevel, *c.inverseLevel)) << "inverseLevel";
    }
    if (c.blend) {
        EXPECT_TRUE(SameBits(state.blend, *c.blend)) << "blend";
    }
    if (c.blendVelocity) {
        EXPECT_TRUE(SameBits(state.blendVelocity, *c.blendVelocity)) << "blendVelocity";
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedValues, FirstSampleFromInitialState,
    ::testing::Values(
        // Exactly full scale is not clipped: only the blend moves.
        FirstSample{0.25, 1.0, 4.0, std::nullopt, std::nullopt, 0.9999946853741497, -5.314625850340136e-06},
        // A clip cuts the gain so that this sample would just have reached full scale.
        FirstSample{0.3, 1.0, 3.3333333333333335, 0.0312609835600907, 0.9999996456916099, 1.0, 0.0},
        FirstSample{-0.5, -1.0, 2.0},
        FirstSample{1.0, 1.0, 1.0},
        FirstSample{0.1, 0.4, 4.0},
        FirstSample{0.0, 0.0, 4.0, 0.031249645691609977, 1.0000109835600908, 0.9999946853741497,
                    -5.314625850340136e-06}));

TEST_F(GainStage, SampleAfterAClipUsesTheCutGainAndLowersItThroughTheMeanLevel) {
    Amplify(0.3);
    EXPECT_TRUE(SameBits(Amplify(0.1), 0.33333333333333337));
    EXPECT_TRUE(SameBits(ReadGainStateForTesting().gain, 3.333333330012829));
}

TEST_F(GainStage, SilenceDrivesTheBlendToZeroAtThe681stSampleAndThenHoldsTheGain) {
    for (int i = 1; i <= 680; ++i) Amplify(0.0);
    EXPECT_GT(ReadGainStateForTesting().blend, 0.0);
    EXPECT_TRUE(SameBits(Amplify(0.0), 0.0));
    const GainState reached = ReadGainStateForTesting();
    EXPECT_TRUE(SameBits(reached.blend, 0.0));
    EXPECT_TRUE(SameBits(reached.gain, 4.000013694382385));
    EXPECT_TRUE(SameBits(reached.blendVelocity, -0.0023056438176559603));

    double previousMean = reached.meanLevel;
    double previousInverse = reached.inverseLevel;
    for (int second = 0; second < 20; ++second) {
        for (int i = 0; i < kChannels * kRate; ++i) Amplify(0.0);
        const GainState state = ReadGainStateForTesting();
        ASSERT_TRUE(SameBits(state.gain, 4.000013694382385)) << "after " << second + 1 << " s";
        ASSERT_TRUE(SameBits(state.blendVelocity, -0.0023056438176559603));
        ASSERT_TRUE(SameBits(state.blend, 0.0));
        EXPECT_LT(state.meanLevel, previousMean);
        EXPECT_GT(state.inverseLevel, previousInverse);
        EXPECT_LE(state.inverseLevel, 32.0);
        previousMean = state.meanLevel;
        previousInverse = state.inverseLevel;
    }
    // Both follow silence with their time constants: one second, and 32 seconds toward 32.
    EXPECT_LT(previousMean, 1e-9);
    EXPECT_NEAR(previousInverse, 32.0 - 31.0 * std::exp(-20.0 / 32.0), 0.05);
}

TEST_F(GainStage, AfterSilenceTheSampleRuleAloneRaisesThenLowersTheGain) {
    for (int i = 0; i < 1000; ++i) Amplify(0.0);
    ExpectState(ReadGainStateForTesting(),
                {4.000013694382385, 0.030897690605591215, 1.0109816164818308, 0.0, -0.0023056438176559603});
    // Below 0.5 the cube is positive and lifts the gain ...
    EXPECT_TRUE(SameBits(Amplify(0.1), 0.40000136943823855));
    EXPECT_TRUE(SameBits(ReadGainStateForTesting().gain, 4.0000137058432905));
    // ... above 0.5 it is negative and lowers it.
    EXPECT_TRUE(SameBits(Amplify(0.2), 0.8000027411686581));
    EXPECT_TRUE(SameBits(ReadGainStateForTesting().gain, 4.0000133963756905));
}

// Plays both channels of a 1 kHz sine at 44.1 kHz for `seconds`; returns the largest output
// magnitude of the last tenth of a second.
double PlaySine(double amplitude, int seconds) {
    const double step = 2.0 * 3.141592653589793 * 1000.0 / kRate;
    const int64_t frames = int64_t{seconds} * kRate;
    double peak = 0.0;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double value = amplitude * std::sin(step * static_cast<double>(frame));
        for (int channel = 0; channel < kChannels; ++channel) {
            const double y = Amplify(value);
            if (frame >= frames - kRate / 10) peak = std::max(peak, std::fabs(y));
        }
    }
    return peak;
}

TEST_F(GainStage, QuietSineIsLiftedAndKeepsRising) {
    EXPECT_NEAR(PlaySine(0.01, 1), 0.041, 0.0005);
    EXPECT_NEAR(ReadGainStateForTesting().gain, 4.11, 0.005);
    PlaySine(0.01, 4);
    EXPECT_NEAR(ReadGainStateForTesting().gain, 5.43, 0.005);
}

TEST_F(GainStage, FullScaleSineIsHeldJustBelowFullScale) {
    EXPECT_NEAR(PlaySine(1.0, 1), 0.993, 0.0005);
    EXPECT_NEAR(ReadGainStateForTesting().gain, 0.99, 0.005);
}

TEST(GainStageRise, SkipsOnlyPowersThatCannotChangeOneMinusThem) {
    // The stage takes 1.0 - b^64 as 1.0 for b up to 0.557 without evaluating the power.
    double b = 0.557;
    for (int i = 0; i < 1000; ++i, b = std::nextafter(b, 0.0)) ASSERT_EQ(1.0 - MpfrPower(b, 64), 1.0) << b;
    EXPECT_LT(1.0 - MpfrPower(0.5577, 64), 1.0) << "the bound is close to where the power begins to count";
}

// The stage's rules transcribed step by step, one statement per rule, for input up to the
// damage level, with the powers of an unclipped sample from MPFR; the gain held at its cap.
struct ReferenceStage {
    GainState s = kInitial;

    double Step(double x, int32_t channels, int32_t rate) {
        const int32_t r = channels * rate;
        const int32_t n = (r / 8) + 1;
        const double scaled = s.gain * x;
        double y;
        if ((scaled < 0.0 && scaled < -1.0) || (!(scaled < 0.0) && scaled > 1.0)) {
            y = scaled > 1.0 ? 1.0 : -1.0;
            const double base = scaled > 1.0 ? 1.0 / scaled : -1.0 / scaled;
            s.gain = std::pow(base, s.blend) * s.gain;
            s.blendVelocity = ((1.0 - s.blend) * 32.0) / (static_cast<double>(rate) + 32.0) + s.blendVelocity;
        } else {
            y = scaled;
            const double t = scaled < 0.0 ? -scaled : scaled;
            const double p1 = 1.0 - MpfrPower(1.0 - t, 64);
            const double p2 = p1 * MpfrPower(0.5 - t, 3);
            const double p3 = p2 * (1.0 - s.blend);
            const double p4 = p3 * s.inverseLevel;
            const double p = p4 * 0.03125;
            const double q1 = (0.03125 - s.meanLevel) * s.blend;
            const double q = q1 / s.inverseLevel;
            const double g1 = (p + q) * s.gain;
            const double g2 = g1 / static_cast<double>(n);
            s.gain = std::min(g2 + s.gain, kGainCap);
            const double v1 = (0.5 - s.meanLevel) * s.blend;
            const double v2 = v1 / static_cast<double>(r);
            s.blendVelocity = s.blendVelocity - v2;
        }
        const double u = y < 0.0 ? -y : y;
        const double a = (1.0 / s.inverseLevel) - u;
        const double b = ((a * s.inverseLevel) * 32.0) - s.inverseLevel;
        const double rTimes32 = static_cast<double>(r) * 32.0;
        s.inverseLevel = (b / rTimes32) + s.inverseLevel;
        const double m1 = (u - s.meanLevel) / static_cast<double>(r);
        s.meanLevel = m1 + s.meanLevel;
        s.blend = s.blendVelocity + s.blend;
        if (s.blend < 0.0) {
            s.blend = 0.0;
        } else if (s.blend > 1.0) {
            s.blend = 1.0;
        }
        return y;
    }
};

TEST_F(GainStage, MatchesTheRulesBitForBitOverVariedMaterial) {
    // Quiet and loud tones, silence, clipping bursts and noise, in two stream layouts, so that
    // every rule and both signs of every term take part.
    ReferenceStage reference;
    std::mt19937_64 draw(11);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const struct {
        int32_t channels;
        int32_t rate;
        double amplitude;
        double noiseLevel;
        int frames;
    } passages[] = {{2, 44100, 0.01, 0.0, 44100}, {2, 44100, 0.0, 0.0, 20000}, {2, 44100, 0.8, 0.2, 44100},
                    {1, 8000, 3.0, 0.0, 4000},    {1, 8000, 0.05, 0.01, 16000}, {6, 48000, 0.4, 0.4, 24000}};
    int64_t compared = 0;
    for (const auto& passage : passages) {
        for (int frame = 0; frame < passage.frames; ++frame) {
            const double tone = passage.amplitude * std::sin(0.0731 * frame);
            for (int channel = 0; channel < passage.channels; ++channel) {
                const double x = tone + passage.noiseLevel * noise(draw);
                const double expected = reference.Step(x, passage.channels, passage.rate);
                ASSERT_TRUE(SameBits(Amplify(x, passage.channels, passage.rate), expected)) << "sample " << compared;
                ++compared;
            }
        }
        ExpectState(ReadGainStateForTesting(), reference.s);
    }
}

// States that material reaches rarely or never, given to the stage and to the transcription
// alike, and a stream for each.
struct ConstructedState {
    const char* name;
    GainState state;
    int32_t channels;
    int32_t rate;
};

void PrintTo(const ConstructedState& c, std::ostream* out) { *out << c.name; }

class FromAConstructedState : public GainStage, public ::testing::WithParamInterface<ConstructedState> {};

TEST_P(FromAConstructedState, FollowsTheRulesBitForBit) {
    // Silence, a quiet tone, then a loud one with noise and clips, sample by sample.
    const ConstructedState& c = GetParam();
    SetGainStateForTesting(c.state);
    ReferenceStage reference;
    reference.s = c.state;
    std::mt19937_64 draw(5);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int i = 0; i < 6000; ++i) {
        const double tone = std::sin(0.0731 * i);
        const double x = i < 500 ? 0.0 : i < 2500 ? 0.05 * tone : 0.6 * tone + 0.3 * noise(draw);
        ASSERT_TRUE(SameBits(Amplify(x, c.channels, c.rate), reference.Step(x, c.channels, c.rate))) << "sample " << i;
    }
    ExpectState(ReadGainStateForTesting(), reference.s);
}

INSTANTIATE_TEST_SUITE_P(
    RareStates, FromAConstructedState,
    ::testing::Values(
        // The smallest stream spreads the mean-level rule over two samples: each step is a
        // large part of the gain, and the estimates' bounds often leave the sum unsettled,
        // so the rules' own steps run.
        ConstructedState{"TheSmallestStream", kInitial, 1, 8},
        ConstructedState{"TheSmallestStreamFarAboveTheMeanLevel", {1.0, 0.5, 1.0, 1.0, 0.0}, 1, 8},
        // A zero gain stays a zero, of the sign the rules' steps give it.
        ConstructedState{"ZeroGain", {0.0, 0.2, 1.5, 0.5, 0.0}, 2, 44100},
        ConstructedState{"NegativeZeroGain", {-0.0, 0.01, 1.5, 0.5, 0.0}, 2, 44100},
        // With the blend at 0 the quotients that carry it are zeros, of the sign of the mean
        // level's distance from 1/32 ...
        ConstructedState{"BlendAtRestAboveTheMeanLevel", {2.0, 0.2, 1.5, 0.0, -0.001}, 2, 44100},
        ConstructedState{"BlendAtRestBelowTheMeanLevel", {2.0, 0.01, 1.5, 0.0, -0.001}, 2, 44100},
        // ... and over a negative inverse level of the other sign, which a negative zero gain
        // carries into the next gain.
        ConstructedState{"BlendAtRestOverANegativeInverseLevel", {2.0, 0.2, -1.5, 0.0, -0.001}, 2, 44100},
        ConstructedState{"NegativeZeroGainOverANegativeInverseLevel", {-0.0, 0.01, -1.5, 0.0, -0.001}, 2, 44100},
        // At and beyond the edge of the range that the estimates take (2^-200 .. 2^201).
        ConstructedState{"AGainAtTheEdgeOfTheEstimatesRange", {0x1p-200, 0.01, 1.5, 0.5, 0.0}, 2, 44100},
        ConstructedState{"AnInverseLevelBeyondTheEstimatesRange", {2.0, 0.01, 0x1p201, 0.0, 0.0}, 2, 44100}),
    [](const ::testing::TestParamInfo<ConstructedState>& info) { return std::string(info.param.name); });

TEST_F(GainStage, OutputStaysWithinFullScaleWithTheSignOfTheInput) {
    std::mt19937_64 draw(7);
    std::uniform_real_distribution<double> exponent(-12.0, 300.0);
    for (int i = 0; i < 200000; ++i) {
        // Bursts of huge values between quiet stretches drive the gain far in both directions.
        const bool loud = (i / 5000) % 2 == 1;
        const double magnitude = loud ? std::pow(10.0, exponent(draw)) : 1e-4 * static_cast<double>(draw() % 100);
        const double x = (draw() & 1) ? magnitude : -magnitude;
        const double y = Amplify(x);
        ASSERT_LE(std::fabs(y), 1.0) << "input " << x;
        ASSERT_TRUE(y == 0.0 || std::signbit(y) == std::signbit(x)) << "input " << x << " output " << y;
    }
    EXPECT_GT(ReadGainStateForTesting().gain, 0.0);
}

TEST_F(GainStage, NaNIsProcessedAsSilence) {
    EXPECT_TRUE(SameBits(Amplify(std::numeric_limits<double>::quiet_NaN()), 0.0));
    ExpectState(ReadGainStateForTesting(),
                {4.0, 0.031249645691609977, 1.0000109835600908, 0.9999946853741497, -5.314625850340136e-06});
}

class DamagedSample : public GainStage, public ::testing::WithParamInterface<double> {};

TEST_P(DamagedSample, GivesFullScaleInItsDirectionAndKeepsTheState) {
    Amplify(0.3);
    Amplify(0.1);
    const GainState before = ReadGainStateForTesting();
    const double x = GetParam();
    EXPECT_TRUE(SameBits(Amplify(x), x < 0.0 ? -1.0 : 1.0));
    ExpectState(ReadGainStateForTesting(), before);
    // The next ordinary sample continues as if the bad one had not been there.
    EXPECT_TRUE(SameBits(Amplify(0.1), 0.1 * before.gain));
}

// Infinite, overflowing with the gain, or merely beyond +24 dBFS.
INSTANTIATE_TEST_SUITE_P(BeyondTheDamageLevel, DamagedSample,
                         ::testing::Values(std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::max(), -1e308, 1e6, -100.0,
                                           std::nextafter(kDamageLevel, 17.0)));

TEST_F(GainStage, SamplesUpToTheDamageLevelAreClippedAsUsual) {
    for (const double x : {kDamageLevel, -kDamageLevel}) {
        ResetGainStateForTesting();
        EXPECT_TRUE(SameBits(Amplify(x), x < 0.0 ? -1.0 : 1.0));
        // With blend 1 the cut is exactly 1 / |s|.
        EXPECT_TRUE(SameBits(ReadGainStateForTesting().gain, (1.0 / (4.0 * kDamageLevel)) * 4.0));
    }
}

// A tone fading by 1 dB a second at one channel of 8 Hz, the smallest stream, where the gain
// climbs fastest: the rules' own gain would pass the largest double after about 49,000
// samples (100 minutes of this stream), and every sample after it, silence too, would play at
// full scale.
double FadingTone(int64_t n) {
    const double seconds = static_cast<double>(n) / 8.0;
    return 0.1 * std::pow(10.0, -seconds / 20.0) * std::sin(2.0 * 3.141592653589793 * seconds);
}

TEST_F(GainStage, AToneFadingForHoursHoldsTheGainAtItsCapAndSilenceStaysSilent) {
    ReferenceStage reference;
    for (int64_t n = 0; n < 60000; ++n) {
        const double x = FadingTone(n);
        ASSERT_TRUE(SameBits(Amplify(x, 1, 8), reference.Step(x, 1, 8))) << "sample " << n;
    }
    ExpectState(ReadGainStateForTesting(), reference.s);
    EXPECT_TRUE(SameBits(ReadGainStateForTesting().gain, kGainCap));
    for (int n = 0; n < 1000; ++n) {
        const double zero = n % 2 == 0 ? 0.0 : -0.0;
        ASSERT_TRUE(SameBits(Amplify(zero, 1, 8), zero)) << "zero " << n;
    }
    // Sound that comes now is clipped at first, and the clips bring the gain down within a
    // second: no sample stays at full scale.
    for (int n = 0; n < 8; ++n) Amplify(0.1 * std::sin(0.9 * n), 1, 8);
    for (int n = 8; n < 80; ++n) ASSERT_LT(std::fabs(Amplify(0.1 * std::sin(0.9 * n), 1, 8)), 1.0) << "sample " << n;
}

TEST_F(GainStage, EveryChannelAndStreamSharesTheOneState) {
    Amplify(0.3, 2, 44100);
    // A different stream (one channel at 8 kHz) finds the gain the first one left.
    EXPECT_TRUE(SameBits(Amplify(0.1, 1, 8000), 0.1 * 3.3333333333333335));
}

}  // namespace
