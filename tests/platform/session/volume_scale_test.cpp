/*
 * Checks the conversion between volume levels in hundredths of a decibel and linear amplitudes,
 * both ways and beyond the ends of the range.
 */
#include "platform/session/volume_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(VolumeScale, LevelsAreAmplitudesOnTheDecibelScale) {
    struct Case {
        LONG volume;
        double amplitude;
    };
    // The amplitude is 10^(volume / 2000): -600 gives 10^-0.3, about 0.501. From -10000 down it is
    // exactly 0, and above 0 it stays 1.
    const Case cases[] = {
        {0, 1.0}, {-600, 0.50118723362727224}, {-2000, 0.1}, {-6000, 0.001}, {-9999, 1.0011519555381686e-05},
        {-10000, 0.0}, {-20000, 0.0}, {300, 1.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(AmplitudeOfVolume(c.volume), c.amplitude) << c.volume;
}

TEST(VolumeScale, AmplitudesBecomeLevelsToTheHundredthOfADecibelWithinTheRange) {
    struct Case {
        double amplitude;
        LONG volume;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // 2000 * log10(0.5) is -602.06, rounded to -602. 1e-9 would be -18000 but stops at -9999,
    // because -10000 stands for zero and below.
    const Case cases[] = {
        {1.0, 0},       {0.5, -602},     {0.1, -2000},    {0.001, -6000}, {1e-9, -9999}, {0.0, -10000},
        {-0.0, -10000}, {-0.5, -10000},  {1.5, 0},        {infinity, 0},  {-infinity, -10000},
    };
    for (const Case& c : cases) {
        LONG volume = 12345;
        ASSERT_TRUE(VolumeOfAmplitude(c.amplitude, &volume)) << c.amplitude;
        EXPECT_EQ(volume, c.volume) << c.amplitude;
    }
    // NaN has no level: the call fails and leaves the output as it was.
    LONG untouched = 12345;
    EXPECT_FALSE(VolumeOfAmplitude(std::nan(""), &untouched));
    EXPECT_EQ(untouched, 12345);
}

}  // namespace
