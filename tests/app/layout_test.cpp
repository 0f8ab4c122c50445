/*
 * Compares ComputeLayout with worked boxes for the video, the info text and the three controls in
 * the bottom row. The function gets all its input as arguments, so the rows are independent of
 * each other.
 */
#include <gtest/gtest.h>

#include "app/layout.h"

// Kept outside the unnamed namespace, next to the global ControlBox, so that argument-dependent
// lookup from gtest finds it; the same holds for PrintTo.
bool operator==(const ControlBox& a, const ControlBox& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

void PrintTo(const ControlBox& box, std::ostream* out) {
    *out << "(" << box.x << ", " << box.y << ") " << box.width << "x" << box.height;
}

namespace {

struct LayoutCase {
    const char* name;
    int32_t width, height, row;
    bool hasVideo;
    int32_t videoWidth, videoHeight;
    WindowLayout expected;
};

}  // namespace

TEST(Layout, PlacesVideoInfoAndTheControlRow) {
    // In the first row three text rows of 16 leave 300 x 152 for the video: 152 x 320 / 240 rounds
    // to 203, centred at (300 - 203) / 2 = 48. The controls get a third of the width rounded down,
    // and the last takes the rest: 640 gives 213, 213 and 214.
    const LayoutCase cases[] = {
        {"height limits the video", 300, 200, 16, true, 320, 240,
         {{48, 0, 203, 152}, {0, 152, 300, 32}, {0, 184, 100, 16}, {100, 184, 100, 16}, {200, 184, 100, 16}}},
        {"equal scales fill the width", 640, 528, 16, true, 640, 480,
         {{0, 0, 640, 480}, {0, 480, 640, 32}, {0, 512, 213, 16}, {213, 512, 213, 16}, {426, 512, 214, 16}}},
        {"wide client centres the video", 1000, 528, 16, true, 640, 480,
         {{180, 0, 640, 480}, {0, 480, 1000, 32}, {0, 512, 333, 16}, {333, 512, 333, 16}, {666, 512, 334, 16}}},
        {"tall client centres the video vertically", 320, 448, 16, true, 320, 240,
         {{0, 80, 320, 240}, {0, 400, 320, 32}, {0, 432, 106, 16}, {106, 432, 106, 16}, {212, 432, 108, 16}}},
        {"no video: the position takes the remainder", 301, 48, 16, false, 0, 0,
         {{0, 0, 0, 0}, {0, 0, 301, 32}, {0, 32, 100, 16}, {100, 32, 100, 16}, {200, 32, 101, 16}}},
        {"lower than three rows gives zero sizes", 300, 20, 16, true, 320, 240,
         {{150, 0, 0, 0}, {0, -28, 300, 32}, {0, 4, 100, 16}, {100, 4, 100, 16}, {200, 4, 100, 16}}},
        {"minimised window", 0, 0, 16, false, 0, 0,
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, -16, 0, 16}, {0, -16, 0, 16}, {0, -16, 0, 16}}},
    };
    for (const LayoutCase& c : cases) {
        const WindowLayout got = ComputeLayout(c.width, c.height, c.row, c.hasVideo, c.videoWidth, c.videoHeight);
        // Without a video the video box is left unchecked, so the zeros in those rows are
        // placeholders.
        if (c.hasVideo) {
            EXPECT_EQ(got.video, c.expected.video) << c.name;
        }
        EXPECT_EQ(got.info, c.expected.info) << c.name;
        EXPECT_EQ(got.duration, c.expected.duration) << c.name;
        EXPECT_EQ(got.button, c.expected.button) << c.name;
        EXPECT_EQ(got.position, c.expected.position) << c.name;
    }
}
