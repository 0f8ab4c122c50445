#include "platform/media/audio/detail/volume_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/volume_reference.h"

namespace {

template <class Sample>
std::vector<uint8_t> BytesOf(const std::vector<Sample>& samples) {
    std::vector<uint8_t> bytes(samples.size() * sizeof(Sample));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

template <class Sample>
std::vector<Sample> Scaled(const std::vector<Sample>& samples, SDL_AudioFormat format, double factor) {
    std::vector<uint8_t> bytes = BytesOf(samples);
    ScaleSamples(bytes.data(), bytes.size(), format, factor);
    std::vector<Sample> out(samples.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

TEST(VolumeScaling, TheFactorIsExactAtFullVolumeAndSilenceAtTheBottom) {
    EXPECT_EQ(VolumeFactor(0), 1.0);
    EXPECT_EQ(VolumeFactor(250), 1.0);
    EXPECT_EQ(VolumeFactor(-600), std::pow(10.0, -0.3));
    EXPECT_EQ(VolumeFactor(-6000), std::pow(10.0, -3.0));
    EXPECT_EQ(VolumeFactor(-10000), 0.0);
    EXPECT_EQ(VolumeFactor(-12000), 0.0);
}

// Full volume leaves every byte as it was, in every format, a NaN and a fragment included.
TEST(VolumeScaling, FullVolumeChangesNoSample) {
    std::vector<float> floats{0.25f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e-40f};
    std::vector<uint8_t> bytes = BytesOf(floats);
    bytes.push_back(0x7F);
    const std::vector<uint8_t> before = bytes;
    for (SDL_AudioFormat format : {AUDIO_U8, AUDIO_S16LSB, AUDIO_S32LSB, AUDIO_F32LSB}) {
        ScaleSamples(bytes.data(), bytes.size(), format, 1.0);
        EXPECT_EQ(bytes, before) << format;
    }
}

// Where the double product lands exactly on a half (0.3 × 5 gives 1.5 though the true product
// is below it), the exact error decides; true ties go to the even value.
TEST(VolumeScaling, IntegerSamplesBecomeTheNearestIntegerOfTheExactProduct) {
    struct Case {
        int32_t sample;
        double factor;
        int32_t scaled;
    };
    const Case cases[] = {
        {5, 0.3, 1},   {-5, 0.3, -1},  {3, 0x1.aaaaaaaaaaaabp-1, 3},  {3, 0x1.aaaaaaaaaaaaap-1, 2},
        {3, 0.5, 2},   {5, 0.5, 2},    {-3, 0.5, -2},                 {1, 0.5, 0},
        {7, 0.5, 4},   {0, 0.3, 0},    {100, std::pow(10.0, -0.3), 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scaled(std::vector<int16_t>{static_cast<int16_t>(c.sample)}, AUDIO_S16LSB, c.factor)[0], c.scaled)
            << c.sample << " x " << c.factor;
        EXPECT_EQ(Scaled(std::vector<int32_t>{c.sample}, AUDIO_S32LSB, c.factor)[0], c.scaled) << c.sample;
        EXPECT_EQ(Scaled(std::vector<uint8_t>{static_cast<uint8_t>(c.sample + 128)}, AUDIO_U8, c.factor)[0], c.scaled + 128)
            << "8-bit " << c.sample;
    }
    EXPECT_EQ(Scaled(std::vector<int32_t>{2147483647, -2147483647 - 1}, AUDIO_S32LSB, 0.5),
              (std::vector<int32_t>{1073741824, -1073741824}));
    EXPECT_EQ(Scaled(std::vector<uint8_t>{0, 255}, AUDIO_U8, 0.5), (std::vector<uint8_t>{64, 192}));
}

// Every 16-bit and 8-bit value, and 32-bit ones across the range, at each step of the player's
// volume, against the exact integer reference.
TEST(VolumeScaling, EveryIntegerSampleAtEveryStepIsTheExactNearest) {
    std::vector<int16_t> all16;
    for (int value = -32768; value <= 32767; ++value) all16.push_back(static_cast<int16_t>(value));
    std::vector<uint8_t> all8;
    for (int value = 0; value <= 255; ++value) all8.push_back(static_cast<uint8_t>(value));
    std::vector<int32_t> some32;
    for (int64_t value = -2147483648LL; value <= 2147483647LL; value += 65521) some32.push_back(static_cast<int32_t>(value));
    some32.push_back(2147483647);
    for (LONG volume = -200; volume >= -6000; volume -= 200) {
        const double factor = VolumeFactor(volume);
        const std::vector<int16_t> scaled16 = Scaled(all16, AUDIO_S16LSB, factor);
        for (size_t i = 0; i < all16.size(); ++i) ASSERT_EQ(scaled16[i], NearestOfExactProduct(all16[i], factor)) << all16[i] << " at " << volume;
        const std::vector<uint8_t> scaled8 = Scaled(all8, AUDIO_U8, factor);
        for (size_t i = 0; i < all8.size(); ++i) ASSERT_EQ(scaled8[i], 128 + NearestOfExactProduct(all8[i] - 128, factor)) << int{all8[i]};
        const std::vector<int32_t> scaled32 = Scaled(some32, AUDIO_S32LSB, factor);
        for (size_t i = 0; i < some32.size(); ++i) ASSERT_EQ(scaled32[i], NearestOfExactProduct(some32[i], factor)) << some32[i];
    }
}

// Float samples: a double product exactly halfway between two floats is settled by the exact
// error (the pairs below round the wrong way through the double alone); elsewhere the double
// product's own rounding to float is the nearest.
TEST(VolumeScaling, FloatSamplesBecomeTheNearestFloatOfTheExactProduct) {
    struct Case {
        float sample;
        double factor;
        float scaled;
    };
    const Case cases[] = {
        {0x1.44cb62p+0f, 0x1.c67cd624a9d66p-2, 0x1.204f8ap-1f},
        {0x1.44cb62p+0f, 0x1.c67cd624a9d65p-2, 0x1.204f88p-1f},
        {0x1.829868p+0f, 0x1.a30027962c457p-2, 0x1.3c5fd6p-1f},
        {-0x1.829868p+0f, 0x1.a30027962c457p-2, -0x1.3c5fd6p-1f},
        {0.5f, 0.5, 0.25f},
        {-0.0f, 0.3, -0.0f},
        {1.0f, std::pow(10.0, -0.3), static_cast<float>(std::pow(10.0, -0.3))},
    };
    for (const Case& c : cases) {
        const float scaled = Scaled(std::vector<float>{c.sample}, AUDIO_F32LSB, c.factor)[0];
        EXPECT_EQ(scaled, c.scaled) << c.sample << " x " << c.factor;
        EXPECT_EQ(std::signbit(scaled), std::signbit(c.scaled));
    }
}

}  // namespace
