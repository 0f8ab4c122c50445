/*
 * Checks the crt generator: its range and evenness, that a seed fixes the sequence, that the C
 * library's generator is left alone, and that a test can supply the draws. The generator's state
 * is global, so each test seeds it before drawing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/crt/random.h"

namespace {

std::vector<int> Draws(uint32_t seed, int count) {
    crt::srand(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(crt::rand());
    return draws;
}

TEST(Random, DrawsCoverFifteenBitsAndNoMore) {
    crt::srand(12345u);
    int lowest = crt::kRandMax;
    int highest = 0;
    std::vector<int> perEighth(8, 0);
    for (int i = 0; i < 200000; ++i) {
        const int draw = crt::rand();
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, crt::kRandMax);
        lowest = std::min(lowest, draw);
        highest = std::max(highest, draw);
        // Eight bins of 4096 span the fifteen-bit range, so 200000 draws give about 25000 in each.
        ++perEighth[static_cast<size_t>(draw / 4096)];
    }
    EXPECT_LT(lowest, 16);
    EXPECT_GT(highest, crt::kRandMax - 16);
    for (int count : perEighth) EXPECT_NEAR(count, 25000, 1000);
}

TEST(Random, SameSeedGivesTheSameDrawsAndOthersDiffer) {
    EXPECT_EQ(Draws(294u, 50), Draws(294u, 50));
    EXPECT_NE(Draws(294u, 50), Draws(295u, 50));
    // These seeds differ in the top bit alone, which must count too.
    EXPECT_NE(Draws(0u, 50), Draws(0x80000000u, 50));
}

TEST(Random, LeavesTheCLibraryGeneratorAlone) {
    std::srand(77);
    std::vector<int> alone;
    for (int i = 0; i < 20; ++i) alone.push_back(std::rand());

    std::srand(77);
    std::vector<int> interleaved;
    for (int i = 0; i < 20; ++i) {
        crt::srand(static_cast<uint32_t>(i));
        crt::rand();
        interleaved.push_back(std::rand());
    }
    EXPECT_EQ(interleaved, alone);
}

TEST(Random, TestSourceReplacesTheDrawsUntilCleared) {
    const std::vector<int> expected = Draws(9u, 3);
    crt::srand(9u);
    int next = 100;
    crt::SetDrawSourceForTesting([&next] { return next++; });
    EXPECT_EQ(crt::rand(), 100);
    EXPECT_EQ(crt::rand(), 101);
    // Must come before next goes out of scope, since the source holds a reference to it. The
    // supplied draws did not advance the generator, so seed 9 starts at its first value.
    crt::SetDrawSourceForTesting({});
    EXPECT_EQ(crt::rand(), expected[0]);
    EXPECT_EQ(crt::rand(), expected[1]);
}

}  // namespace
