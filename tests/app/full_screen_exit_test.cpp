/*
 * Checks that FitWindowAfterFullScreen moves a window standing at its home rectangle when home is
 * wider or taller than the work area, and leaves it alone otherwise. Results are read from the
 * desktop's recorded moves and the global player.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/full_screen_exit.h"
#include "app/player_state.h"
#include "tests/app/rect_matchers.h"
#include "tests/app/scripted_desktop.h"

namespace {

struct Case {
    const char* name;
    RECT workArea;
    RECT home;
    std::vector<RECT> moves;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The window is still where full screen found it: at the home rectangle.
const Case kCases[] = {
    {"FittingHomeStaysWhereItIs", {0, 0, 1000, 800}, {100, 50, 1000, 800}, {}},
    {"WiderHomeIsCutToTheWidthAtTheTopLeft", {0, 24, 1000, 800}, {0, 30, 1200, 400}, {{0, 24, 1000, 394}}},
    {"TallerHomeIsCutToTheHeight", {10, 0, 1010, 800}, {300, 0, 600, 900}, {{10, 0, 310, 800}}},
    {"LargerHomeIsCutBothWays", {0, 0, 1000, 800}, {0, 0, 1934, 1116}, {{0, 0, 1000, 800}}},
};

class LeavingFullScreen : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(LeavingFullScreen, FitsTheWindowIntoTheWorkAreaOnlyWhenHomeExceedsIt) {
    const Case& c = GetParam();
    ScriptedDesktop desktop;
    desktop.workArea = c.workArea;
    player.mainWindow = desktop.AddWindow(c.home);
    player.homeRect = c.home;
    player.targetRect = c.home;
    FitWindowAfterFullScreen();
    // A side that fits is kept, and a moved window goes to the area's top left corner: home 1200 x
    // 370 in an area 1000 x 776 from y = 24 becomes 1000 x 370, ending at 24 + 370 = 394.
    EXPECT_EQ(desktop.moves, c.moves);
    EXPECT_EQ(player.homeRect, c.home) << "the home size is kept";
    EXPECT_EQ(player.targetRect, desktop.Window(player.mainWindow).rect) << "the escape heads for where it is";
}

INSTANTIATE_TEST_SUITE_P(Rule, LeavingFullScreen, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
