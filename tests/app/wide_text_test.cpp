/*
 * Checks the growth, copying and zero filling of the text buffer.
 */
#include <gtest/gtest.h>

#include "app/wide_text.h"

TEST(WideText, EmptyHasAValidZeroLengthBlock) {
    WideText text;
    EXPECT_EQ(text.Count(), 0);
    EXPECT_EQ(text.Capacity(), 0);
    EXPECT_NE(text.Data(), nullptr);
}

TEST(WideText, GrowsToPowersOfTwoAndNeverShrinks) {
    WideText text;
    // Capacity is the smallest power of two that holds the count: the fifth unit takes it from 4
    // to 8, the ninth to 16.
    const int32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int32_t i = 0; i < 9; ++i) {
        text.Append(static_cast<WCHAR>(u'a' + i));
        EXPECT_EQ(text.Capacity(), expected[i]) << "after " << i + 1 << " units";
    }
    text.Clear();
    EXPECT_EQ(text.Count(), 0);
    EXPECT_EQ(text.Capacity(), 16);
    text.Append(u'z');
    EXPECT_EQ(text.Data()[0], u'z');
}

TEST(WideText, IndexingBeyondTheCountGrowsIt) {
    WideText text;
    text[4] = u'x';
    // Writing index 4 makes the count 5, and the skipped units read as 0.
    EXPECT_EQ(text.Count(), 5);
    EXPECT_EQ(text.Capacity(), 8);
    EXPECT_EQ(text.Data()[0], 0);
    EXPECT_EQ(text.Data()[4], u'x');
}

TEST(WideText, CopyIsDeepWithThePowerOfTwoOfItsCount) {
    WideText text;
    for (int i = 0; i < 5; ++i) text.Append(u'a');
    // Clear keeps the capacity of 8, so the source has more room than its 3 units need; the copy
    // gets only 4.
    text.Clear();
    text.Append(u"abc", 3);
    EXPECT_EQ(text.Capacity(), 8);
    WideText copy(text);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Capacity(), 4);
    EXPECT_NE(copy.Data(), text.Data());
    copy[0] = u'X';
    EXPECT_EQ(text.Data()[0], u'a');
    EXPECT_EQ(WideText::CapacityFor(0), 0);
    EXPECT_EQ(WideText::CapacityFor(1025), 2048);
}
