/*
 * Tests ProcessBuffer, which decodes the samples of a raw buffer, runs them through the gain stage
 * and stores them back in place. Tables of single samples fix the conversions and their rounding,
 * and further tests cover refused layouts, empty buffers, incomplete samples and extreme gains.
 * The last part plays decoded audio and compares it bit for bit with a reference stage, once for
 * each body of the power functions. The gain state and the audioSeen flag are shared by the
 * process, so the fixture resets them before each test, and a comparison of two runs resets the
 * state between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "amplifier/audio_seen.h"
#include "amplifier/buffer_processing.h"
#include "amplifier/gain_stage.h"
#include "amplifier/gain_state_for_testing.h"
#include "amplifier/rounded_powers.h"
#include "platform/dshow/wave_format.h"
#include "tests/amplifier/reference_gain_stage.h"
#include "tests/support/test_media.h"

// Names a layout in test names.
void PrintTo(const StreamFormat& format, std::ostream* out) {
    *out << (format.formatTag == WAVE_FORMAT_PCM ? "pcm" : "float") << format.bytesPerSample * 8;
}

namespace {

// The size is given in bytes, not bits: 2 stands for a 16-bit sample. Channels and rate matter to
// the gain rules, not to how a sample is decoded.
StreamFormat Format(uint16_t tag, int32_t bytesPerSample, int32_t channels = 2, int32_t rate = 44100) {
    StreamFormat format;
    format.formatTag = tag;
    format.bytesPerSample = bytesPerSample;
    format.channelCount = channels;
    format.samplesPerSecond = rate;
    return format;
}

const StreamFormat kPcm8 = Format(WAVE_FORMAT_PCM, 1);
const StreamFormat kPcm16 = Format(WAVE_FORMAT_PCM, 2);
const StreamFormat kPcm32 = Format(WAVE_FORMAT_PCM, 4);
const StreamFormat kFloat32 = Format(WAVE_FORMAT_IEEE_FLOAT, 4);
const StreamFormat kFloat64 = Format(WAVE_FORMAT_IEEE_FLOAT, 8);

// The codes' memory image in the machine's byte order. Code has to be a plain number type, since
// its bytes are copied as they are.
template <class Code>
std::vector<BYTE> Bytes(std::initializer_list<Code> codes) {
    std::vector<BYTE> bytes(codes.size() * sizeof(Code));
    std::memcpy(bytes.data(), codes.begin(), bytes.size());
    return bytes;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The state after one zero sample at 2 x 44100 Hz from the initial state.
constexpr GainState kAfterOneZero = {4.0, 0.031249645691609977, 1.0000109835600908, 0.9999946853741497,
                                     -5.314625850340136e-06};

// Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0 and lets a NaN equal itself.
// The copy avoids reading a double through a pointer of another type.
uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Requires equality to the last bit, with no tolerance, because small differences in the state
// would grow over a long stream. The decimal value is printed beside the bits, which are hard to
// read.
void ExpectState(const GainState& actual, const GainState& expected) {
    EXPECT_EQ(Bits(actual.gain), Bits(expected.gain)) << actual.gain;
    EXPECT_EQ(Bits(actual.meanLevel), Bits(expected.meanLevel)) << actual.meanLevel;
    EXPECT_EQ(Bits(actual.inverseLevel), Bits(expected.inverseLevel)) << actual.inverseLevel;
    EXPECT_EQ(Bits(actual.blend), Bits(expected.blend)) << actual.blend;
    EXPECT_EQ(Bits(actual.blendVelocity), Bits(expected.blendVelocity)) << actual.blendVelocity;
}

class BufferProcessing : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGainStateForTesting();
        audioSeen.store(false, std::memory_order_relaxed);
    }
    void TearDown() override { ResetGainStateForTesting(); }

    // Processes a buffer of exactly the given bytes, so that any access past them is caught.
    static std::vector<BYTE> Process(const StreamFormat& format, const std::vector<BYTE>& input) {
        // Works on a copy, so that callers can still compare the result with their input.
        std::vector<BYTE> buffer(input);
        ProcessBuffer(format, buffer.data(), static_cast<LONG>(buffer.size()));
        return buffer;
    }
};

struct Conversion {
    std::string name;
    StreamFormat format;
    // Whether a clip of 0.3 has cut the gain to 3.3333333333333335 first, so that results
    // have fractions.
    bool primed;
    // The raw bytes of one sample, in the layout that format gives.
    std::vector<BYTE> input;
    std::vector<BYTE> expected;
};

void PrintTo(const Conversion& c, std::ostream* out) { *out << c.name; }

class OneSample : public BufferProcessing, public ::testing::WithParamInterface<Conversion> {};

TEST_P(OneSample, ConvertsAmplifiesAndStoresBack) {
    const Conversion& c = GetParam();
    if (c.primed) {
        double sample = 0.3;
        // 0.3 times the gain of 4 is 1.2, a clip, and the gain falls to 1 / 0.3. Only this effect
        // on the shared state is wanted; the sample itself is dropped.
        AmplifySample(sample, 2, 44100);
    }
    EXPECT_EQ(Process(c.format, c.input), c.expected);
}

// Integer layouts cut off the fraction. In 16 bits -3333.33 becomes -3333, toward zero. In 8 bits
// the cut is made after 128 has been added: 123 lies 5 below silence, 128 - 16.67 is 111.33, and
// the code is 111, a step away from silence rather than toward it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, OneSample,
    ::testing::Values(
        Conversion{"Pcm8SilenceStaysSilent", kPcm8, false, {128}, {128}},
        Conversion{"Pcm8SilenceStaysSilentAtAnyGain", kPcm8, true, {128}, {128}},
        Conversion{"Pcm8LowestCodeIsFullScale", kPcm8, false, {0}, {0}},
        Conversion{"Pcm8HighestCodeIsFullScale", kPcm8, false, {255}, {255}},
        Conversion{"Pcm8PositiveTruncates", kPcm8, true, {133}, {144}},   // 144.67
        Conversion{"Pcm8NegativeTruncates", kPcm8, true, {123}, {111}},   // 111.33
        Conversion{"Pcm16LowestCodeComesBack", kPcm16, false, Bytes<int16_t>({-32768}), Bytes<int16_t>({-32768})},
        Conversion{"Pcm16HighestCodeComesBack", kPcm16, false, Bytes<int16_t>({32767}), Bytes<int16_t>({32767})},
        Conversion{"Pcm16PositiveGetsTheGain", kPcm16, false, Bytes<int16_t>({1000}), Bytes<int16_t>({4000})},
        Conversion{"Pcm16NegativeGetsTheGain", kPcm16, false, Bytes<int16_t>({-1000}), Bytes<int16_t>({-4000})},
        Conversion{"Pcm16PositiveTruncatesTowardZero", kPcm16, true, Bytes<int16_t>({1000}),
                   Bytes<int16_t>({3333})},  // 3333.33
        Conversion{"Pcm16NegativeTruncatesTowardZero", kPcm16, true, Bytes<int16_t>({-1000}),
                   Bytes<int16_t>({-3333})},  // -3333.33
        Conversion{"Pcm32LowestCodeComesBack", kPcm32, false, Bytes<int32_t>({INT32_MIN}),
                   Bytes<int32_t>({INT32_MIN})},
        Conversion{"Pcm32HighestCodeComesBack", kPcm32, false, Bytes<int32_t>({INT32_MAX}),
                   Bytes<int32_t>({INT32_MAX})},
        Conversion{"Pcm32PositiveGetsTheGain", kPcm32, false, Bytes<int32_t>({1000}), Bytes<int32_t>({4000})},
        Conversion{"Pcm32NegativeTruncatesTowardZero", kPcm32, true, Bytes<int32_t>({-1000}),
                   Bytes<int32_t>({-3333})},
        Conversion{"Float32BeyondFullScaleIsClipped", kFloat32, false, Bytes<float>({2.0f}), Bytes<float>({1.0f})},
        Conversion{"Float32NegativeBeyondFullScaleIsClipped", kFloat32, false, Bytes<float>({-2.0f}),
                   Bytes<float>({-1.0f})},
        // 0.33333333830038708 narrows to the nearer float, not the one toward zero.
        Conversion{"Float32NarrowsToNearest", kFloat32, true, Bytes<float>({0.1f}),
                   Bytes<float>({0.3333333432674408f})},
        Conversion{"Float64KeepsEveryBit", kFloat64, true, Bytes<double>({0.1}), Bytes<double>({0.33333333333333337})},
        Conversion{"Float64NaNPlaysAsSilence", kFloat64, false, Bytes<double>({kNaN}), Bytes<double>({0.0})},
        Conversion{"Float64InfinityIsFullScale", kFloat64, false, Bytes<double>({kInf}), Bytes<double>({1.0})},
        Conversion{"Float64NegativeInfinityIsFullScale", kFloat64, false, Bytes<double>({-kInf}),
                   Bytes<double>({-1.0})}),
    [](const ::testing::TestParamInfo<Conversion>& info) { return info.param.name; });

TEST_F(BufferProcessing, SamplesGoThroughTheStageInBufferOrder) {
    // The first sample clips and cuts the gain, so 0.1 comes out as a third. Taken in the other
    // order, it would still meet the gain of 4 and give 0.4.
    EXPECT_EQ(Process(kFloat64, Bytes<double>({0.3, 0.1})), Bytes<double>({1.0, 0.33333333333333337}));
    EXPECT_EQ(Bits(ReadGainStateForTesting().gain), Bits(3.333333330012829));
}

TEST_F(BufferProcessing, HandsTheStreamsChannelCountAndRateToTheStage) {
    // One channel at 88200 Hz has the same interleaved rate as two at 44100 Hz; only the
    // per-channel rate tells them apart, in the clip rule.
    const StreamFormat mono = Format(WAVE_FORMAT_IEEE_FLOAT, 8, 1, 88200);
    // At the initial gain 0.25 lands exactly on full scale and 0.3 goes beyond it, so the clip
    // rule comes into play. The same samples then go to the stage directly, and both ways must
    // leave the same state.
    Process(mono, Bytes<double>({0.25, 0.3, 0.1}));
    const GainState processed = ReadGainStateForTesting();
    ResetGainStateForTesting();
    for (double sample : {0.25, 0.3, 0.1}) AmplifySample(sample, 1, 88200);
    ExpectState(processed, ReadGainStateForTesting());
}

TEST_F(BufferProcessing, EveryBufferSetsAudioSeen) {
    std::vector<BYTE> buffer = Bytes<int16_t>({0, 0});
    ProcessBuffer(kPcm16, buffer.data(), static_cast<LONG>(buffer.size()));
    EXPECT_TRUE(audioSeen.load(std::memory_order_relaxed));
}

struct Untouched {
    std::string name;
    StreamFormat format;
    // The length claimed to ProcessBuffer, kept apart from the real buffer, which is always 8
    // bytes long. A positive value must therefore not exceed 8.
    LONG length;
};

void PrintTo(const Untouched& c, std::ostream* out) { *out << c.name; }

class LeftAlone : public BufferProcessing, public ::testing::WithParamInterface<Untouched> {};

TEST_P(LeftAlone, SetsAudioSeenButChangesNothing) {
    const Untouched& c = GetParam();
    // None of the samples is zero, so processing them in a wrong layout or at a wrong length would
    // show in the bytes or in the state.
    const std::vector<BYTE> input = Bytes<int16_t>({1000, -1000, 1000, -1000});
    std::vector<BYTE> buffer(input);
    ProcessBuffer(c.format, buffer.data(), c.length);
    EXPECT_TRUE(audioSeen.load(std::memory_order_relaxed));
    EXPECT_EQ(buffer, input);
    // The initial state, field by field: not even the slow rules may have taken a step.
    ExpectState(ReadGainStateForTesting(), {4.0, 0.03125, 1.0, 1.0, 0.0});
}

// The sizes and tags are refused in combination: PCM of 8 bytes and float of 2 each pair a size
// with the wrong tag. The last case has the size of 16-bit PCM, so only its tag rules it out. The
// 6 bytes for 24-bit PCM are two whole samples, so it is not refused for being incomplete.
INSTANTIATE_TEST_SUITE_P(
    EmptyOrUnhandled, LeftAlone,
    ::testing::Values(Untouched{"ZeroLength", kPcm16, 0}, Untouched{"NegativeLength", kPcm16, -8},
                      Untouched{"ZeroLengthFloat", kFloat64, 0}, Untouched{"Pcm24", Format(WAVE_FORMAT_PCM, 3), 6},
                      Untouched{"Pcm64", Format(WAVE_FORMAT_PCM, 8), 8},
                      Untouched{"Float16", Format(WAVE_FORMAT_IEEE_FLOAT, 2), 8},
                      Untouched{"NoFormatYet", StreamFormat{}, 8}, Untouched{"OtherTag", Format(2, 2), 8}),
    [](const ::testing::TestParamInfo<Untouched>& info) { return info.param.name; });

TEST_F(BufferProcessing, NullBufferOnlySetsAudioSeen) {
    // The length is positive and the layout valid, so only the null pointer keeps the samples from
    // being read. The flag is set all the same.
    ProcessBuffer(kPcm16, nullptr, 64);
    EXPECT_TRUE(audioSeen.load(std::memory_order_relaxed));
    ExpectState(ReadGainStateForTesting(), {4.0, 0.03125, 1.0, 1.0, 0.0});
}

class TrailingFragment : public BufferProcessing, public ::testing::WithParamInterface<StreamFormat> {};

TEST_P(TrailingFragment, IsNeitherProcessedNorTouched) {
    const StreamFormat& format = GetParam();
    // One silent sample, then one byte short of a second.
    std::vector<BYTE> input(static_cast<size_t>(2 * format.bytesPerSample - 1), 0xAB);
    // For 16 bits this gives 3 bytes: a zero sample and one byte of 0xAB. Zero stays zero at any
    // gain, so the whole buffer must come back unchanged, while the state shows that exactly one
    // sample went through the stage.
    std::fill(input.begin(), input.begin() + format.bytesPerSample, BYTE{0});
    EXPECT_EQ(Process(format, input), input);
    ExpectState(ReadGainStateForTesting(), kAfterOneZero);
}

// The 8-bit layout is left out because samples of one byte cannot leave a fragment.
INSTANTIATE_TEST_SUITE_P(Layouts, TrailingFragment, ::testing::Values(kPcm16, kPcm32, kFloat32, kFloat64));

// A state that hours of a fading tone reach at 8 Hz: the gain where the rules' next one
// would pass the largest double, the blend at rest, the levels quiet.
constexpr GainState kAtTheEdge = {std::numeric_limits<double>::max() / 1.01, 0.001, 31.0, 0.0, -0.01};

TEST_F(BufferProcessing, AtTheGainsEdgeTheGainIsHeldAndZerosStayZeros) {
    SetGainStateForTesting(kAtTheEdge);
    const StreamFormat slowest = Format(WAVE_FORMAT_IEEE_FLOAT, 8, 1, 8);
    // A faint sample lifts the gain past the largest double by the rules; it is held at the cap.
    const double faint = 1e-310;
    // The first sample is multiplied by the gain as it was before that sample raised it; the
    // product is about 0.018. The zeros after it meet the capped gain. Had the gain become
    // infinite, they would turn into NaN. The bytes are compared, so -0.0 must also keep its sign.
    const std::vector<BYTE> played = Process(slowest, Bytes<double>({faint, 0.0, -0.0, 0.0}));
    EXPECT_EQ(played, Bytes<double>({faint * kAtTheEdge.gain, 0.0, -0.0, 0.0}));
    EXPECT_EQ(Bits(ReadGainStateForTesting().gain), Bits(kGainCap));
    // The largest sample the stage takes still has a finite product there: a clip, which cuts
    // the gain once the clips have raised the blend.
    EXPECT_EQ(Process(slowest, Bytes<double>({kDamageLevel, kDamageLevel, 0.0})), Bytes<double>({1.0, 1.0, 0.0}));
    EXPECT_LT(ReadGainStateForTesting().gain, kGainCap);
}

// Peaks of each 100 ms of a 48 kHz stereo float stream, from its second second on.
std::vector<double> PeaksAfterTheFirstSecond(const std::vector<float>& samples) {
    // 4800 frames of two channels, so 9600 values. Counting starts at 96000, one second in, and a
    // last window that is not full is left out; 20 s of audio give 190 peaks.
    constexpr size_t kWindow = 2 * 4800;
    std::vector<double> peaks;
    for (size_t start = 2 * 48000; start + kWindow <= samples.size(); start += kWindow) {
        double peak = 0.0;
        for (size_t i = start; i < start + kWindow; ++i) peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
        peaks.push_back(peak);
    }
    return peaks;
}

// The stream through the stage from its initial state, in buffers of 4096 bytes.
std::vector<float> Played(std::vector<float> samples) {
    // The clean and the damaged stream are played one after the other. Without this reset the
    // second would start with the gain at which the first one ended.
    ResetGainStateForTesting();
    const StreamFormat format = Format(WAVE_FORMAT_IEEE_FLOAT, 4, 2, 48000);
    auto* bytes = reinterpret_cast<BYTE*>(samples.data());
    const size_t size = samples.size() * sizeof(float);
    for (size_t start = 0; start < size; start += 4096) {
        // A buffer holds 512 stereo frames of 8 bytes, and the last one may be shorter. The
        // samples are changed in place in this function's own copy.
        ProcessBuffer(format, bytes + start, static_cast<LONG>(std::min<size_t>(4096, size - start)));
    }
    return samples;
}

class OneAbsurdFrame : public BufferProcessing, public ::testing::WithParamInterface<float> {};

TEST_P(OneAbsurdFrame, LeavesTheRestOfTheFileAsWithoutIt) {
    // A silent frame, then 19 s of a -20 dBFS sine; the same with the damaged first frame.
    std::vector<float> clean(2 * 48000 * 20, 0.0f);
    // i / 2 is an integer division, so both channels of a frame get the same value. The step of
    // 0.0654 per frame makes a tone of about 500 Hz at 48 kHz.
    for (size_t i = 2; i < clean.size(); ++i) clean[i] = static_cast<float>(0.1 * std::sin(0.0654 * static_cast<double>(i / 2)));
    std::vector<float> damaged = clean;
    // Only the first frame differs between the two streams, so a later difference can come only
    // from what that frame left in the gain state.
    damaged[0] = damaged[1] = GetParam();
    const std::vector<double> expected = PeaksAfterTheFirstSecond(Played(clean));
    const std::vector<double> peaks = PeaksAfterTheFirstSecond(Played(damaged));
    // Has to stop the test on a mismatch, since the loop reads both vectors by the same index.
    ASSERT_EQ(peaks.size(), expected.size());
    for (size_t i = 0; i < peaks.size(); ++i) {
        // The ratio in decibels: 1 dB allows the peaks to differ by a factor of about 1.12 either
        // way.
        ASSERT_NEAR(20.0 * std::log10(peaks[i] / expected[i]), 0.0, 1.0) << "at " << 1.0 + 0.1 * static_cast<double>(i) << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, OneAbsurdFrame, ::testing::Values(1e6f, 100.0f));

// Calls amplify on the samples in stream order, which matters because the callers pass a stage
// that keeps state. The copies through Code avoid unaligned access to the byte vector. Bytes of an
// incomplete last sample would stay zero in the result.
template <class Code, class Amplify>
std::vector<uint8_t> AmplifiedCodes(const std::vector<uint8_t>& bytes, Amplify amplify) {
    std::vector<uint8_t> result(bytes.size());
    for (size_t position = 0; position + sizeof(Code) <= bytes.size(); position += sizeof(Code)) {
        Code code;
        std::memcpy(&code, bytes.data() + position, sizeof code);
        code = amplify(code);
        std::memcpy(result.data() + position, &code, sizeof code);
    }
    return result;
}

// The decoded samples through the reference stage, whose powers come from MPFR.
std::vector<uint8_t> ReferenceAmplified(const DecodedAudio& audio) {
    // One stage for the whole file: the way the tested side splits the audio into buffers must not
    // affect the outcome.
    ReferenceGainStage stage(audio.channels, audio.sampleRate);
    if (audio.sampleFormat == "u8") return AmplifiedCodes<uint8_t>(audio.bytes, [&](uint8_t v) { return stage.Amplify8(v); });
    if (audio.sampleFormat == "s16") return AmplifiedCodes<int16_t>(audio.bytes, [&](int16_t v) { return stage.Amplify16(v); });
    if (audio.sampleFormat == "s32") return AmplifiedCodes<int32_t>(audio.bytes, [&](int32_t v) { return stage.Amplify32(v); });
    if (audio.sampleFormat == "flt") return AmplifiedCodes<float>(audio.bytes, [&](float v) { return stage.AmplifyFloat(v); });
    // Any format name not matched above is taken as 64-bit float, so a further layout needs a
    // branch of its own.
    return AmplifiedCodes<double>(audio.bytes, [&](double v) { return stage.AmplifyDouble(v); });
}

struct DecodedLayout {
    // The encoder that writes the test file, also used in the test's name. Its samples have to
    // have the layout given by format.
    const char* encoder;
    StreamFormat format;
};

void PrintTo(const DecodedLayout& layout, std::ostream* out) { *out << layout.encoder; }

// A sample layout and the bodies of the stage's powers ("Fma" or "Portable").
class DecodedAudioThroughTheStage : public BufferProcessing,
                                    public ::testing::WithParamInterface<std::tuple<DecodedLayout, std::string>> {
protected:
    void SetUp() override {
        BufferProcessing::SetUp();
        const bool fma = std::get<1>(GetParam()) == "Fma";
        // A skip in SetUp keeps the test body from running, but TearDown still runs and resets the
        // state.
        if (fma && FmaPowerBodies() == nullptr) GTEST_SKIP() << "this CPU has no fused multiply-add: the FMA body is not tested";
        UseStagePowersForTesting(fma ? StagePowers::kFma : StagePowers::kPortable);
    }
    void TearDown() override {
        // Ends the forced choice, which would otherwise carry over to tests that run later in the
        // same process.
        UseStagePowersForTesting(StagePowers::kChosen);
        BufferProcessing::TearDown();
    }
};

TEST_P(DecodedAudioThroughTheStage, EqualsTheStageWithExactPowersBitForBit) {
    // Three seconds of a file's decoded audio, delivered in buffers of 4096 bytes as the
    // streaming thread delivers them: clipped at first, then every sample through both powers.
    const DecodedLayout& layout = std::get<0>(GetParam());
    ScratchDirectory scratch;
    const std::string path = scratch.File("signal.wav");
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, AudioRecipe("wav", layout.encoder, "", 44100, 2, 3.0), &error)) << error;
    DecodedAudio audio;
    ASSERT_TRUE(DecodeReferenceAudio(path, &audio, &error)) << error;
    // Makes sure that the decoder delivered samples of the size under test; otherwise the two
    // sides would cut the bytes up differently.
    ASSERT_EQ(audio.bytesPerSample, layout.format.bytesPerSample);
    std::vector<uint8_t> played = audio.bytes;
    // 4096 is a multiple of each sample size used here (1, 2, 4 and 8), so no sample is split
    // between two buffers. A split one would be left unprocessed as an incomplete end.
    for (size_t start = 0; start < played.size(); start += 4096) {
        const size_t length = std::min<size_t>(4096, played.size() - start);
        ProcessBuffer(layout.format, played.data() + start, static_cast<LONG>(length));
    }
    // Compared inside EXPECT_TRUE, so a failure reports only that they differ and does not print
    // the vectors, which reach 2116800 bytes for 64-bit samples.
    EXPECT_TRUE(played == ReferenceAmplified(audio));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DecodedAudioThroughTheStage,
    ::testing::Combine(::testing::Values(DecodedLayout{"pcm_u8", kPcm8}, DecodedLayout{"pcm_s16le", kPcm16},
                                         DecodedLayout{"pcm_s32le", kPcm32}, DecodedLayout{"pcm_f32le", kFloat32},
                                         DecodedLayout{"pcm_f64le", kFloat64}),
                       ::testing::Values("Fma", "Portable")),
    [](const ::testing::TestParamInfo<std::tuple<DecodedLayout, std::string>>& info) {
        // Five layouts times two bodies give ten tests, named like pcm_u8_Fma; the names must be
        // unique and consist of letters, digits and underscores.
        return std::string(std::get<0>(info.param).encoder) + "_" + std::get<1>(info.param);
    });

}  // namespace
