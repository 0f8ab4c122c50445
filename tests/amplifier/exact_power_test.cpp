/*
 * Holds ExactPower to the correctly rounded result from MpfrPower, bit for bit, over seeded random
 * bases for exponents 1 to 64 and over chosen hard cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "amplifier/exact_power.h"
#include "tests/amplifier/mpfr_powers.h"

namespace {

uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(ExactPower, EqualsTheCorrectlyRoundedPowerForEveryExponent) {
    std::mt19937_64 draw(17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int n = 1; n <= 64; ++n) {
        for (int i = 0; i < 300; ++i) {
            // Magnitudes from 2^-15 to 1, so that every power is a normal double.
            const double x = std::ldexp(unit(draw), -static_cast<int>(draw() % 16));
            ASSERT_EQ(Bits(ExactPower(x, n)), Bits(MpfrPower(x, static_cast<unsigned long>(n))))
                << std::hexfloat << x << "^" << n;
        }
    }
}

// 262143 cubed is odd and lies between 2^53 and 2^54, so it needs 54 bits and falls exactly
// halfway between two doubles; 208065 cubed does too. The subnormal bases use exponent 1, since
// higher powers would underflow.
TEST(ExactPower, RoundsTiesToEvenAndKeepsExactPowersExact) {
    const struct {
        double x;
        int n;
    } cases[] = {
        {0x1.96ep-1, 3},         {std::ldexp(262143.0, -18), 3}, {std::ldexp(-208065.0, -18), 3},
        {1.0, 64},               {0.5, 64},                      {-0.5, 3},
        {0x1p-1074, 1},          {std::ldexp(3.0, -1074), 1},    {0.0, 64},
        {0.5 + 0x1p-30, 64},     {1.0 + 0x1p-29, 64},            {std::nextafter(1.0, 0.0), 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bits(ExactPower(c.x, c.n)), Bits(MpfrPower(c.x, static_cast<unsigned long>(c.n))))
            << std::hexfloat << c.x << "^" << c.n;
    }
    // An odd power keeps the sign of zero, which only the bit comparison can see.
    EXPECT_EQ(Bits(ExactPower(-0.0, 3)), Bits(-0.0));
}

}  // namespace
