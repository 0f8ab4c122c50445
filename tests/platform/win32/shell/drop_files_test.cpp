/*
 * Checks that a drop's handle answers DragQueryFileW with its file count, name lengths and names
 * until DragFinish ends it, and that finishing one drop leaves another alone.
 */
#include "platform/win32/shell/drop_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/shell/detail/dropped_files.h"

namespace {

// What the receiver of WM_DROPFILES reads: the count, each name's length, and the names,
// cut to the room given and always terminated.
TEST(DropFiles, QueriesGiveTheCountTheLengthsAndTheNamesUntilTheDropIsFinished) {
    const HDROP drop = DroppedFiles::Instance().Add({u"/music/a.wav", u"/b"});
    EXPECT_EQ(DragQueryFileW(drop, kDropFileCount, nullptr, 0), 2u);
    // Without a buffer the result is the name's length, not counting the terminator.
    EXPECT_EQ(DragQueryFileW(drop, 0, nullptr, 0), 12u);
    EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(drop, 2, nullptr, 0), 0u) << "no third file";
    // `size` counts the terminator and `copied` does not: room for 7 takes the 6 characters of
    // "/music", and room for 1 holds the terminator alone.
    const struct {
        UINT size;
        UINT copied;
        std::u16string text;
    } cases[] = {{13, 12, u"/music/a.wav"}, {64, 12, u"/music/a.wav"}, {7, 6, u"/music"}, {1, 0, u""}};
    for (const auto& c : cases) {
        // The filler makes a missing terminator show up as extra characters in the comparison.
        std::u16string buffer(64, u'#');
        EXPECT_EQ(DragQueryFileW(drop, 0, buffer.data(), c.size), c.copied) << c.size;
        EXPECT_EQ(std::u16string(buffer.data()), c.text) << c.size;
    }
    std::u16string untouched(4, u'#');
    EXPECT_EQ(DragQueryFileW(drop, 0, untouched.data(), 0), 0u);
    EXPECT_EQ(untouched, u"####") << "no room, nothing written";

    const HDROP other = DroppedFiles::Instance().Add({u"/c"});
    EXPECT_NE(other, drop);
    DragFinish(drop);
    EXPECT_EQ(DragQueryFileW(drop, kDropFileCount, nullptr, 0), 0u) << "finished";
    EXPECT_EQ(DragQueryFileW(other, kDropFileCount, nullptr, 0), 1u);
    DragFinish(other);
    EXPECT_EQ(DragQueryFileW(nullptr, kDropFileCount, nullptr, 0), 0u);
}

}  // namespace
