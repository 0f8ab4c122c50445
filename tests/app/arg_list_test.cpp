/*
 * Checks how ArgList grows and what growth does to the text entries it holds. Indexing is what
 * adds entries: an index at or past the count extends the list up to it. The tests follow count,
 * capacity and block addresses to tell a copied entry from one left in place.
 */
#include <gtest/gtest.h>

#include "app/arg_list.h"

namespace {

TEST(ArgList, StartsEmptyWithNoCapacity) {
    ArgList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

// The capacity is the smallest power of two that holds the count, so the fifth entry takes it from
// 4 to 8 and the ninth to 16.
TEST(ArgList, GrowsItsEntriesToPowersOfTwo) {
    ArgList list;
    const int32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int32_t i = 0; i < 9; ++i) {
        list[i].Append(static_cast<WCHAR>(u'a' + i));
        EXPECT_EQ(list.Count(), i + 1);
        EXPECT_EQ(list.Capacity(), expected[i]) << "after " << i + 1 << " entries";
    }
    for (int32_t i = 0; i < 9; ++i) {
        ASSERT_EQ(list[i].Count(), 1);
        EXPECT_EQ(list[i].Data()[0], static_cast<WCHAR>(u'a' + i));
    }
}

TEST(ArgList, IndexingBeyondTheCountCreatesEmptyEntries) {
    ArgList list;
    list[4].Append(u'x');
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Capacity(), 8);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].Count(), 0);
        EXPECT_EQ(list[i].Capacity(), 0);
    }
    // Indexing within the count changes nothing.
    list[2];
    EXPECT_EQ(list.Count(), 5);
}

TEST(ArgList, GrowthCopiesEntriesDeeplyToThePowerOfTwoOfTheirCount) {
    ArgList list;
    // An entry of 3 units in a block of 8.
    for (int i = 0; i < 5; ++i) list[0].Append(u'a');
    // Clearing keeps the block of 8, which leaves it larger than the 3 units need.
    list[0].Clear();
    list[0].Append(u"abc", 3);
    ASSERT_EQ(list[0].Capacity(), 8);
    const WCHAR* before = list[0].Data();

    // A second entry takes the list's capacity from 1 to 2, and that copies the first entry into a
    // new block. A Data() pointer fetched earlier must not be used after such growth.
    list[1].Append(u'z');
    EXPECT_EQ(list[0].Count(), 3);
    EXPECT_EQ(list[0].Capacity(), 4);
    EXPECT_NE(list[0].Data(), before);
    EXPECT_EQ(std::u16string(list[0].Data(), 3), u"abc");

    // Without growth the entry keeps its block.
    const WCHAR* kept = list[0].Data();
    list[1].Append(u'y');
    EXPECT_EQ(list[0].Data(), kept);
}

}  // namespace
