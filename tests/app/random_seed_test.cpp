/*
 * Checks that the seed is the time plus the sum of the path's code units, modulo 2^32.
 */
#include <gtest/gtest.h>

#include "app/random_seed.h"

namespace {

WideText Text(const std::u16string& units) {
    WideText text;
    // The explicit length keeps a trailing zero unit in the text.
    text.Append(units.data(), static_cast<int32_t>(units.size()));
    return text;
}

TEST(RandomSeed, AddsTheCodeUnitsOfThePathToTheTime) {
    // 97 + 98 + 99 = 294.
    EXPECT_EQ(RandomSeed(Text(u"abc"), 0), 294u);
    EXPECT_EQ(RandomSeed(Text(u"abc"), 1700000000u), 1700000294u);
    EXPECT_EQ(RandomSeed(Text(std::u16string(u"abc") + u'\0'), 1000u), 1294u);
    EXPECT_EQ(RandomSeed(WideText(), 42u), 42u);
}

TEST(RandomSeed, WrapsAsUnsigned32Bits) {
    // 294 + 2^32 - 1 wraps to 293.
    EXPECT_EQ(RandomSeed(Text(u"abc"), 0xFFFFFFFFu), 293u);
    // 65537 units of U+FFFF sum to (2^16 - 1) x (2^16 + 1) = 2^32 - 1.
    const WideText large = Text(std::u16string(65537, u'\xFFFF'));
    EXPECT_EQ(RandomSeed(large, 1u), 0u);
}

}  // namespace
