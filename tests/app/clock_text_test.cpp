/*
 * Checks the texts that BuildDurationText and BuildPositionText make from a number of seconds. The
 * table gives both texts for each value, and the tests after it check that a WideText keeps its
 * block when it is filled again. Shown strips the terminator that the builders store and count.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/clock_text.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The text without its terminator, after checking that the terminator is there and counted.
std::u16string Shown(const WideText& text) {
    EXPECT_GT(text.Count(), 0);
    EXPECT_EQ(text.Data()[text.Count() - 1], 0);
    return std::u16string(text.Data(), static_cast<size_t>(text.Count() - 1));
}

struct Clock {
    double seconds;
    std::u16string duration;
    std::u16string position;
};

void PrintTo(const Clock& c, std::ostream* out) { *out << c.seconds << " s"; }

class ClockText : public ::testing::TestWithParam<Clock> {};

// Both texts go through one WideText, so the second builder has to discard what the first one left
// there.
TEST_P(ClockText, ShowsDurationAndPosition) {
    const Clock& c = GetParam();
    WideText text;
    BuildDurationText(c.seconds, &text);
    EXPECT_EQ(Shown(text), c.duration);
    BuildPositionText(c.seconds, &text);
    EXPECT_EQ(Shown(text), c.position);
}

// Durations are rounded to hundredths while positions are cut to tenths, so 59.996 shows as
// 01:00.00 and as 00:59.9. The hour field appears from 3600 seconds on, decided after rounding:
// 3599.996 already reads 1:00:00.00 as a duration but 59:59.9 as a position. Hours are not padded
// and have no upper limit of two digits.
INSTANTIATE_TEST_SUITE_P(
    Values, ClockText,
    ::testing::Values(
        Clock{0.0, u"00:00.00", u"00:00.0"}, Clock{5.25, u"00:05.25", u"00:05.2"},
        Clock{59.996, u"01:00.00", u"00:59.9"}, Clock{225.678, u"03:45.68", u"03:45.6"},
        Clock{3599.996, u"1:00:00.00", u"59:59.9"}, Clock{3725.46, u"1:02:05.46", u"1:02:05.4"},
        Clock{45296.789, u"12:34:56.79", u"12:34:56.7"}, Clock{360000.0, u"100:00:00.00", u"100:00:00.0"},
        Clock{3600.0, u"1:00:00.00", u"1:00:00.0"}, Clock{0.004, u"00:00.00", u"00:00.0"},
        Clock{0.005, u"00:00.01", u"00:00.0"}, Clock{59.96, u"00:59.96", u"00:59.9"},
        Clock{36000.0, u"10:00:00.00", u"10:00:00.0"}, Clock{-0.0, u"00:00.00", u"00:00.0"},
        // Values the platform never reports show as zero.
        Clock{-1.0, u"00:00.00", u"00:00.0"}, Clock{-3725.46, u"00:00.00", u"00:00.0"},
        Clock{kInf, u"00:00.00", u"00:00.0"}, Clock{-kInf, u"00:00.00", u"00:00.0"},
        Clock{std::numeric_limits<double>::quiet_NaN(), u"00:00.00", u"00:00.0"},
        Clock{1e15, u"00:00.00", u"00:00.0"}, Clock{1e300, u"00:00.00", u"00:00.0"},
        // The largest value still shown: every hour digit, the fields cut as usual.
        Clock{9.99999e14, u"277777500000:00:00.00", u"277777500000:00:00.0"}));

TEST(ClockTextBuffer, IsEmptiedFirstAndKeepsItsStorage) {
    WideText text;
    // Forty units are more than the ten the position needs, so a reused block is visible in an
    // unchanged capacity and address.
    for (int i = 0; i < 40; ++i) text.Append(u'x');
    const int32_t capacity = text.Capacity();
    const WCHAR* block = text.Data();
    BuildPositionText(3725.46, &text);
    EXPECT_EQ(text.Count(), 10);  // 1:02:05.4 and its terminator
    EXPECT_EQ(Shown(text), u"1:02:05.4");
    EXPECT_EQ(text.Capacity(), capacity);
    EXPECT_EQ(text.Data(), block);
}

// The duration 12:34:56.79 takes 12 units with its terminator. Positions below 50000 seconds need
// at most 11, so after this first text no later one may move the block.
TEST(ClockTextBuffer, TakesNoStorageOnceLargeEnough) {
    WideText text;
    BuildDurationText(45296.789, &text);
    const WCHAR* block = text.Data();
    for (double seconds = 0.0; seconds < 50000.0; seconds += 0.1) BuildPositionText(seconds, &text);
    EXPECT_EQ(text.Data(), block);
}

}  // namespace
