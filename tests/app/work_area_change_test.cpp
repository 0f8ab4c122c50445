/*
 * Checks how a window is brought back after the work area has changed under it. Each case places
 * one window on a scripted desktop and calls KeepWindowInWorkArea twice: the first call has to
 * make the listed moves, the second none. The global player carries the window handle in and the
 * corrected target rectangle out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/player_state.h"
#include "app/work_area_change.h"
#include "platform/win32/base/styles.h"
#include "tests/app/rect_matchers.h"
#include "tests/app/scripted_desktop.h"

namespace {

struct Case {
    const char* name;
    RECT workArea;  // after the change
    RECT window;
    UINT showState;
    std::vector<RECT> moves;
};

// Lets a failure show the case by name instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

constexpr UINT kNormal = SW_SHOWNORMAL;

// In the first case the right edge 1871 lies 591 past 1280, so the window moves left by 591 to 626
// and keeps its height. Exactly half inside, 200 of 400, is enough to stay.
const Case kCases[] = {
    // The screen shrank from 3200 to 1280 pixels under a window of 654 with 63 of them left.
    {"MostlyOutsideMovesTheShortestWayIn", {0, 0, 1280, 1024}, {1217, 300, 1871, 700}, kNormal, {{626, 300, 1280, 700}}},
    {"OutsideBelowAndRightMovesIntoTheCorner", {0, 0, 1280, 600}, {2516, 524, 2850, 800}, kNormal,
     {{946, 324, 1280, 600}}},
    {"OutsideLeftAndAboveMovesIntoTheOtherCorner", {1280, 30, 3200, 1080}, {100, -200, 600, 200}, kNormal,
     {{1280, 30, 1780, 430}}},
    {"LargerThanTheAreaIsCutAtItsTopLeft", {0, 24, 1280, 600}, {900, 100, 2834, 1216}, kNormal, {{0, 24, 1280, 600}}},
    {"HalfInsideStays", {0, 0, 1280, 1024}, {1080, 300, 1480, 700}, kNormal, {}},
    {"InsideStays", {0, 0, 1280, 1024}, {100, 100, 500, 400}, kNormal, {}},
    {"MinimisedStays", {0, 0, 1280, 1024}, {2000, 100, 2400, 400}, SW_SHOWMINIMIZED, {}},
    {"MaximisedIsTheWindowManagersBusiness", {0, 0, 1280, 1024}, {2000, 0, 3200, 1080}, SW_SHOWMAXIMIZED, {}},
};

class WorkAreaChange : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(WorkAreaChange, BringsAWindowMostlyOutsideTheWorkAreaBackInsideOnce) {
    const Case& c = GetParam();
    ScriptedDesktop desktop;
    desktop.workArea = c.workArea;
    desktop.showState = c.showState;
    player.mainWindow = desktop.AddWindow(c.window);
    // Starts out equal to the window, so in the cases without a move it has to stay unchanged.
    player.targetRect = c.window;
    KeepWindowInWorkArea();
    EXPECT_EQ(desktop.moves, c.moves);
    EXPECT_EQ(player.targetRect, desktop.Window(player.mainWindow).rect) << "the escape heads for where it is";
    KeepWindowInWorkArea();
    EXPECT_EQ(desktop.moves, c.moves) << "a second notice of the same change moves nothing";
    // The desktop ends with this test, and its handle must not stay in the global player.
    player.mainWindow = nullptr;
}

// The case names become part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rule, WorkAreaChange, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
