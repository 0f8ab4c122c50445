#include <gtest/gtest.h>

#include "app/covered_window_escape.h"
#include "app/player_state.h"
#include "tests/app/rect_matchers.h"
#include "tests/app/scripted_desktop.h"

namespace {

int32_t Width(const RECT& r) { return r.right - r.left; }

class Escape : public ::testing::Test {
protected:
    // The player's window, 300 x 100 at (400, 300), on a desktop with a background window.
    void SetUp() override {
        desktop.AddWindow(desktop.workArea);
        player.mainWindow = desktop.AddWindow(kStart);
        player.targetRect = kStart;
        player.homeRect = kStart;
        player.glideStep = 0;
        player.hasVideo = false;
        player.rowHeight = 16;
    }
    RECT WindowRect() { return desktop.Window(player.mainWindow).rect; }

    static constexpr RECT kStart = {400, 300, 700, 400};
    ScriptedDesktop desktop;
};

}  // namespace

TEST(Glide, TenStepsFollowTheWorkedPositions) {
    const int32_t right[] = {150, 240, 348, 448, 524, 569, 590, 598, 599, 600};
    const int32_t left[] = {550, 460, 352, 252, 176, 131, 110, 102, 101, 100};
    RECT there = {100, 0, 200, 50};
    for (int32_t k = 1; k <= 10; ++k) {
        there = GlideRect(there, {600, 0, 700, 50}, k);
        EXPECT_EQ(there.left, right[k - 1]) << "step " << k;
        EXPECT_EQ(Width(there), 100);
    }
    for (int32_t k = 1; k <= 10; ++k) {
        there = GlideRect(there, {100, 0, 200, 50}, k);
        EXPECT_EQ(there.left, left[k - 1]) << "step " << k;
    }
}

TEST_F(Escape, UncoveredWindowGlidesToItsTargetInTenTicksThenResynchronises) {
    player.targetRect = {900, 300, 1000, 400};
    player.homeRect = player.targetRect;
    for (int tick = 0; tick < 10; ++tick) EscapeStep();
    ASSERT_EQ(desktop.moves.size(), 10u);
    EXPECT_EQ(desktop.moves[0], (RECT{450, 300, 730, 400}));
    EXPECT_EQ(WindowRect(), (RECT{900, 300, 1000, 400}));
    EscapeStep();
    EXPECT_EQ(desktop.moves.size(), 10u) << "the eleventh tick only takes the window's rectangle over";
    EXPECT_EQ(player.glideStep, 0);
    EXPECT_EQ(desktop.DrawsTaken(), 0) << "home size reached: no grow-back candidate";
}

TEST_F(Escape, ActivePlayerNeverMovesAndItsTargetFollowsTheWindow) {
    desktop.active = player.mainWindow;
    player.glideStep = 4;
    desktop.AddWindow(kStart);  // covered, but the user works in the player
    desktop.Window(player.mainWindow).rect = {10, 20, 310, 120};
    for (int tick = 0; tick < 5; ++tick) {
        EscapeStep();
        EXPECT_EQ(player.targetRect, WindowRect());
    }
    EXPECT_TRUE(desktop.moves.empty());
    EXPECT_EQ(player.glideStep, 4);
    EXPECT_EQ(desktop.MeasuresTaken(), 0);
    EXPECT_EQ(desktop.DrawsTaken(), 0);
}

TEST_F(Escape, GateStopsEverythingForHiddenMinimisedAndMaximisedWindows) {
    desktop.AddWindow(kStart);
    struct Case {
        bool visible;
        UINT showState;
    };
    const Case cases[] = {{false, 1}, {true, 2}, {true, 3}, {true, 6}, {true, 11}};
    for (const Case& c : cases) {
        desktop.Window(player.mainWindow).visible = c.visible;
        desktop.showState = c.showState;
        player.glideStep = 10;
        EscapeStep();
        EXPECT_EQ(player.glideStep, 10) << c.showState << " not even re-synchronised";
    }
    EXPECT_TRUE(desktop.moves.empty());
    EXPECT_EQ(desktop.MeasuresTaken(), 0);
}

TEST_F(Escape, CoveredWindowJumpsIntoAnEdgeBand) {
    // Fully covered: C = 2A, so no trim. Free horizontal room X = 700.
    desktop.AddWindow(kStart);
    struct Case {
        const char* name;
        int q, side, position;
        int32_t expectedLeft;
    };
    const Case cases[] = {
        {"left band of 3 pixels, farthest in", 0, 1, 2, 2},
        {"left third, at the edge", 1, 1, 0, 0},
        {"left third, farthest in", 1, 1, 232, 232},
        {"right third, farthest in", 1, 0, 0, 468},
        {"right third, at the edge", 1, 0, 232, 700},
        {"whole room from the right", 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        player.targetRect = kStart;
        desktop.Window(player.mainWindow).rect = kStart;
        // Horizontal axis only, jump mode.
        desktop.Script({2, 1, c.q, c.side, c.position});
        EscapeStep();
        EXPECT_EQ(desktop.DrawsLeft(), 0u) << c.name;
        EXPECT_EQ(player.probeRect, (RECT{c.expectedLeft, 300, c.expectedLeft + 300, 400})) << c.name;
    }
}

TEST_F(Escape, CandidateIsAdoptedOnlyWhenStrictlyLessCovered) {
    const HWND cover = desktop.AddWindow(kStart);
    // Left third band at 0: uncovered apart from the background, so adopted.
    desktop.Script({2, 1, 1, 1, 0});
    EscapeStep();
    EXPECT_EQ(player.targetRect, (RECT{0, 300, 300, 400}));
    EXPECT_EQ(player.glideStep, 1);
    EXPECT_EQ(WindowRect().left, 360);
    // Now the target is covered as much as the candidate: the target stays.
    desktop.Window(cover).rect = desktop.workArea;
    desktop.Script({2, 1, 1, 1, 100});
    EscapeStep();
    EXPECT_EQ(player.targetRect, (RECT{0, 300, 300, 400}));
    EXPECT_EQ(player.glideStep, 2);
}

TEST_F(Escape, TrimsOnlyBetweenAHundredAndOnePercentAndTwiceTheArea) {
    // A = 30000; the background adds A, a second window the excess.
    struct Case {
        const char* name;
        int32_t excessWidth;  // of a 1-pixel-high strip over the window
        bool trimDraw;
    };
    const Case cases[] = {
        {"at 101 %", 300, false},
        {"just above 101 %", 301, true},
        {"just below twice", 29999, true},
        {"at twice", 30000, false},
    };
    for (const Case& c : cases) {
        player.targetRect = kStart;
        desktop.Window(player.mainWindow).rect = kStart;
        const int32_t rows = c.excessWidth / 300;
        const int32_t rest = c.excessWidth % 300;
        std::vector<HWND> strips;
        if (rows > 0) strips.push_back(desktop.AddWindow({400, 300, 700, 300 + rows}));
        if (rest > 0) strips.push_back(desktop.AddWindow({400, 399, 400 + rest, 400}));
        // Vertical nudge that keeps the top (step 70, half 35, shift 35 - 35).
        std::vector<int> draws = {1, 0, 99, 35};
        if (c.trimDraw) draws.insert(draws.end(), {1, 0, 1});
        desktop.Script(draws);
        EscapeStep();
        EXPECT_EQ(desktop.DrawsLeft(), 0u) << c.name;
        if (c.trimDraw) {
            // d = ceil(excess / (10 H)) = 1 here, or 30 for the large excess.
            const int32_t d = (c.excessWidth + 999) / 1000;
            EXPECT_EQ(player.probeRect, (RECT{401, 300, 401 + 300 - d, 400})) << c.name;
        }
        for (HWND strip : strips) desktop.Window(strip).visible = false;
    }
}

TEST_F(Escape, VideoWindowIsTrimmedToTheVideosAspectRatio) {
    player.hasVideo = true;
    player.videoWidth = 320;
    player.videoHeight = 240;
    // 401 x 318: video area 383 x 240, so the video leaves a spare width of 63.
    const RECT start = {400, 300, 801, 618};
    player.targetRect = start;
    desktop.Window(player.mainWindow).rect = start;
    const SpareMargins spare = ComputeSpareMargins(401, 318);
    EXPECT_EQ(spare.width, 63);
    EXPECT_EQ(spare.height, 0);
    const int64_t area = 401 * 318;
    desktop.AddWindow({400, 300, 801, 300 + static_cast<int32_t>(area / 2 / 401)});
    for (int extra : {0, 1}) {
        player.targetRect = start;
        desktop.Script({1, 0, 99, 35, 1, extra, 0});
        EscapeStep();
        EXPECT_EQ(desktop.DrawsLeft(), 0u);
        EXPECT_EQ(player.probeRect.left, 400 + (63 + extra) / 2) << "the odd pixel goes to one side at random";
        EXPECT_EQ(Width(player.probeRect), 401 - 63);
    }
}

TEST_F(Escape, GrowBackWidensTowardTheHomeSizeAndNeverShrinks) {
    const RECT small = {100, 100, 300, 178};
    player.targetRect = small;
    player.homeRect = {100, 100, 398, 178};
    desktop.Window(player.mainWindow).rect = small;
    // Uncovered: the background covers exactly the window's own area.
    std::vector<int> draws;
    for (int i = 0; i < 200; ++i) draws.push_back(i % 2 == 0 ? 0 : 3);
    desktop.Script(draws);
    int32_t width = Width(small);
    for (int tick = 0; tick < 60; ++tick) {
        EscapeStep();
        EXPECT_GE(Width(player.targetRect), width) << "tick " << tick;
        EXPECT_EQ(player.targetRect.bottom - player.targetRect.top, 78);
        width = Width(player.targetRect);
    }
    EXPECT_EQ(width, 298);
    EXPECT_EQ(Width(WindowRect()), 298) << "the window followed";
}
