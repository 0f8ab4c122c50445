/*
 * Compares the power64 and cube functions of both PowerBodies with MPFR, bit for bit wherever the
 * result is a normal double. The input builders combine even grids with runs of adjacent doubles
 * at the edges of the range and with bases whose powers fall on or near a rounding midpoint. The
 * fixture picks the portable or the FMA body from the test parameter, so every test runs once for
 * each. Results below the normal range get a looser check of their own.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "amplifier/rounded_powers.h"
#include "tests/amplifier/mpfr_powers.h"

namespace {

// Comparing bit patterns tells -0.0 from 0.0, which the == operator treats as equal.
uint64_t Bits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// `count` doubles from `first` on, each the next one toward `direction`.
void AddNeighbours(std::vector<double>* inputs, double first, double direction, int count) {
    double value = first;
    for (int i = 0; i < count; ++i) {
        inputs->push_back(value);
        value = std::nextafter(value, direction);
    }
}

// Gives steps + 1 values, since both ends are included.
void AddGrid(std::vector<double>* inputs, double low, double high, int steps) {
    for (int i = 0; i <= steps; ++i) inputs->push_back(low + (high - low) * i / steps);
}

// 2^low .. 2^high, evenly in the exponent.
void AddExponentGrid(std::vector<double>* inputs, double low, double high, int steps) {
    for (int i = 0; i <= steps; ++i) inputs->push_back(std::exp2(low + (high - low) * i / steps));
}

// The smallest double whose n-th power rounds to a normal double, from a guess near it.
double SmallestNormalBase(double guess, unsigned long n) {
    // The first loop walks down until the power is no longer normal and the second walks back up
    // to the first base that is. The result is therefore the same whether the guess was too high
    // or too low, but a distant guess would take very many steps.
    double base = guess;
    while (MpfrPower(base, n) >= DBL_MIN) base = std::nextafter(base, 0.0);
    while (MpfrPower(base, n) < DBL_MIN) base = std::nextafter(base, 1.0);
    return base;
}

// The guess comes from solving base^64 = 2^-1022, the smallest normal double, which puts the base
// near 2^-15.97.
const double kSmallestBase64 = SmallestNormalBase(std::exp2(-1022.0 / 64.0), 64);
const double kSmallestBase3 = SmallestNormalBase(std::exp2(-1022.0 / 3.0), 3);

// (1 + 2^-29)^64 = 1 + 2^-23 + 63 * 2^-53 + 651 * 2^-81 + ...: in 1 .. 2, where doubles are
// 2^-52 apart, that is 2^-71.6 above a midpoint. Also in every binade the base is scaled to.
std::vector<double> NearMidpointBases() {
    // Stops at 15 because the power is then about 2^-960; at 16 it would be about 2^-1024, below
    // the normal range.
    std::vector<double> bases;
    for (int binade = 1; binade <= 15; ++binade) bases.push_back(std::ldexp(1.0 + 0x1p-29, -binade));
    return bases;
}

// m^3 with m odd and 18 bits wide, at least 2^53, has 54 bits ending in 1: a cube exactly
// on a midpoint. At 0.4 .. 0.5 and scaled far down, of both signs.
std::vector<double> CubeTies() {
    std::vector<double> ties;
    // 208065 is the first odd number whose cube exceeds 2^53, and below 262144 = 2^18 the cube
    // stays under 2^54. The even step of 194 keeps m odd, which the final 1 bit of the cube
    // depends on.
    for (int m = 208065; m < 262144; m += 2 * 97) {
        for (int binade : {19, 120, 300}) {
            ties.push_back(std::ldexp(m, -binade));
            ties.push_back(-std::ldexp(m, -binade));
        }
    }
    return ties;
}

// Covers bases up to 1, the range of the 1 - t that the reference gain stage raises to the 64th
// power.
std::vector<double> Power64Inputs() {
    std::vector<double> inputs;
    AddGrid(&inputs, kSmallestBase64, 1.0, 200000);
    AddExponentGrid(&inputs, std::log2(kSmallestBase64), 0.0, 20000);
    AddNeighbours(&inputs, 0.5, 0.0, 2000);
    AddNeighbours(&inputs, 0.5, 1.0, 2000);
    AddNeighbours(&inputs, 1.0, 0.0, 4096);  // 1 - k 2^-53
    AddNeighbours(&inputs, kSmallestBase64, 1.0, 2000);
    AddNeighbours(&inputs, 0x1p-8, 0.0, 1000);  // where the scaled evaluation begins
    AddNeighbours(&inputs, 0x1p-8, 1.0, 1000);
    for (int k = 0; k <= 15; ++k) inputs.push_back(std::ldexp(1.0, -k));
    for (double base : NearMidpointBases()) inputs.push_back(base);
    return inputs;
}

// The plain grid spans -0.5 .. 0.5, the range of the 0.5 - t that the reference gain stage cubes.
// The magnitudes go on to 1 and down to the smallest normal result, each with both signs.
std::vector<double> CubeInputs() {
    std::vector<double> inputs;
    AddGrid(&inputs, -0.5, 0.5, 400000);
    for (double sign : {1.0, -1.0}) {
        std::vector<double> magnitudes;
        AddExponentGrid(&magnitudes, std::log2(kSmallestBase3), 0.0, 20000);
        AddNeighbours(&magnitudes, 0.5, 0.0, 2000);
        AddNeighbours(&magnitudes, 0.5, 1.0, 2000);
        AddNeighbours(&magnitudes, 1.0, 0.0, 2000);
        AddNeighbours(&magnitudes, kSmallestBase3, 1.0, 2000);
        AddNeighbours(&magnitudes, 0x1p-80, 0.0, 1000);  // where the scaled evaluation begins
        AddNeighbours(&magnitudes, 0x1p-80, 1.0, 1000);
        // 2^-340 cubed is 2^-1020 and still normal; 2^-341 would give 2^-1023, which is not.
        for (int k = 0; k <= 340; ++k) magnitudes.push_back(std::ldexp(1.0, -k));
        for (double magnitude : magnitudes) inputs.push_back(sign * magnitude);
    }
    for (double tie : CubeTies()) inputs.push_back(tie);
    return inputs;
}

class RoundedPowers : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // FmaPowerBodies gives null on a CPU without the instruction. Skipping in SetUp keeps the
        // test body from running, so no test dereferences the null pointer.
        bodies = GetParam() == "Fma" ? FmaPowerBodies() : &PortablePowerBodies();
        if (bodies == nullptr) GTEST_SKIP() << "this CPU has no fused multiply-add: the FMA body is not tested";
    }

    // Every input's power equals MPFR's correctly rounded one, bit for bit.
    static void ExpectCorrectlyRounded(double (*power)(double), unsigned long n, const std::vector<double>& inputs) {
        int wrong = 0;
        for (double x : inputs) {
            const double expected = MpfrPower(x, n);
            const double actual = power(x);
            // The count goes up only on a mismatch, and just the first five are printed, so that a
            // broken body does not flood the log with hundreds of thousands of lines.
            if (Bits(actual) != Bits(expected) && ++wrong <= 5) {
                ADD_FAILURE() << std::hexfloat << x << "^" << n << ": " << actual << ", correctly rounded " << expected;
            }
        }
        EXPECT_EQ(wrong, 0) << "of " << inputs.size() << " inputs";
    }

    const PowerBodies* bodies = nullptr;
};

TEST_P(RoundedPowers, Power64IsCorrectlyRoundedOverItsNormalResults) {
    ExpectCorrectlyRounded(bodies->power64, 64, Power64Inputs());
}

TEST_P(RoundedPowers, CubeIsCorrectlyRoundedOverItsNormalResults) {
    ExpectCorrectlyRounded(bodies->cube, 3, CubeInputs());
}

// First proves that the chosen inputs really are hard cases: the 64th powers lie within 2^-70 of a
// midpoint and the cubes exactly on one. If a builder is changed and loses that property, the
// assertions fail instead of the comparison passing on easy inputs.
TEST_P(RoundedPowers, InputsNextToMidpointsAreRecomputedExactly) {
    // The inputs lie closer to a midpoint than the evaluations can decide alone.
    for (double base : NearMidpointBases()) ASSERT_LT(MpfrMidpointDistance(base, 64), 0x1p-70) << std::hexfloat << base;
    for (double tie : CubeTies()) ASSERT_EQ(MpfrMidpointDistance(tie, 3), 0.0) << std::hexfloat << tie;
    ExpectCorrectlyRounded(bodies->power64, 64, NearMidpointBases());
    ExpectCorrectlyRounded(bodies->cube, 3, CubeTies());
}

// The reference is itself rounded twice here, to 53 bits and then to the fewer bits of a
// subnormal, so equal bits are not demanded. The allowance is the gap to the next double, 2^-1074
// throughout this range and also at zero.
TEST_P(RoundedPowers, ResultsBelowTheNormalRangeAreWithinOneUnitInTheLastPlace) {
    std::vector<double> bases;
    AddNeighbours(&bases, kSmallestBase64, 0.0, 3000);
    // Starts at 2^-17.5, whose 64th power is 2^-1120 and rounds to zero, so complete underflow is
    // covered as well.
    AddExponentGrid(&bases, -17.5, std::log2(kSmallestBase64), 2000);
    for (double b : bases) {
        const double expected = MpfrPower(b, 64);
        EXPECT_LE(std::fabs(bodies->power64(b) - expected), std::nextafter(expected, 1.0) - expected)
            << std::hexfloat << b;
    }
    EXPECT_EQ(bodies->power64(0.0), 0.0);
    EXPECT_EQ(Bits(bodies->cube(-0.0)), Bits(-0.0));
    // The exact cube is -2^-1080, less than half the smallest subnormal, so it rounds to zero but
    // must keep its sign.
    EXPECT_EQ(Bits(bodies->cube(-0x1p-360)), Bits(-0.0));
}

INSTANTIATE_TEST_SUITE_P(Bodies, RoundedPowers, ::testing::Values("Portable", "Fma"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
