/*
 * Drives the covered-window escape one tick at a time on a scripted desktop and compares the
 * rectangles it produces. A test places the player's window, target and home size, queues the
 * random draws, calls EscapeStep, then reads probeRect for the candidate, targetRect for what was
 * adopted and the desktop's recorded moves for the glide. The global player carries state between
 * ticks and tests, so the fixture rewrites the fields it relies on, and loops that compare
 * candidates put the window back before each row. GlideRect and ComputeSpareMargins are also
 * called directly, because their rounding decides exact pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/covered_window_escape.h"
#include "app/player_state.h"
#include "tests/app/rect_matchers.h"
#include "tests/app/scripted_desktop.h"

namespace {

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }

class Escape : public ::testing::Test {
protected:
    // The player's window, 300 x 100 at (400, 300), on a desktop with a background window.
    void SetUp() override {
        // The background spans the work area and counts as cover, so a rectangle of area A inside
        // it has cover C = A when nothing else lies there. Uncovered therefore means 100 %, not 0.
        background = desktop.AddWindow(desktop.workArea);
        player.mainWindow = desktop.AddWindow(kStart);
        PutWindow(kStart);
        // Home equal to the current size leaves nothing to grow back, so an uncovered window takes
        // no draws until a test changes one of the two.
        player.homeRect = kStart;
        player.hasVideo = false;
        player.videoWidth = 0;
        player.videoHeight = 0;
        player.rowHeight = 16;
    }
    RECT WindowRect() { return desktop.Window(player.mainWindow).rect; }
    // The window and its target at `rect`, no glide under way.
    void PutWindow(const RECT& rect) {
        desktop.Window(player.mainWindow).rect = rect;
        player.targetRect = rect;
        // From step 0 the next tick makes the first glide step; a step left over from an earlier
        // row would move the window by another fraction.
        player.glideStep = 0;
    }
    void SetWorkArea(const RECT& area) {
        desktop.workArea = area;
        // The background must follow the work area, or a candidate beyond its old edge would miss
        // part of the A that the expected results count on.
        desktop.Window(background).rect = area;
    }
    // One tick with these draws; all of them must be used.
    void TickWith(std::vector<int> draws) {
        // A draw left over fails the check below, so a script also fixes how many random choices
        // the tick makes.
        desktop.Script(std::move(draws));
        EscapeStep();
        EXPECT_EQ(desktop.DrawsLeft(), 0u);
    }

    static constexpr RECT kStart = {400, 300, 700, 400};
    ScriptedDesktop desktop;
    HWND background = nullptr;
};

}  // namespace

TEST(Glide, TenStepsFollowTheWorkedPositions) {
    // Step k covers k tenths of the distance still left, rounded toward zero: 500 x 1 / 10 = 50
    // gives 150, 450 x 2 / 10 = 90 gives 240, and 252 x 4 / 10 = 100.8 moves 100, to 448. Step 10
    // takes the whole rest, so rounding losses do not remain.
    const int32_t right[] = {150, 240, 348, 448, 524, 569, 590, 598, 599, 600};
    const int32_t left[] = {550, 460, 352, 252, 176, 131, 110, 102, 101, 100};
    RECT there = {100, 0, 200, 50};
    for (int32_t k = 1; k <= 10; ++k) {
        there = GlideRect(there, {600, 0, 700, 50}, k);
        EXPECT_EQ(there.left, right[k - 1]) << "step " << k;
        EXPECT_EQ(Width(there), 100);
    }
    // The way back shows that negative distances round toward zero too: step 4 goes from 352 by
    // 100 to 252, where rounding down would give 251.
    for (int32_t k = 1; k <= 10; ++k) {
        there = GlideRect(there, {100, 0, 200, 50}, k);
        EXPECT_EQ(there.left, left[k - 1]) << "step " << k;
    }
}

TEST_F(Escape, UncoveredWindowGlidesToItsTargetInTenTicksThenResynchronises) {
    const int32_t lefts[] = {150, 240, 348, 448, 524, 569, 590, 598, 599, 600};
    PutWindow({100, 300, 400, 400});
    player.targetRect = {600, 300, 800, 400};
    player.homeRect = player.targetRect;
    for (int tick = 0; tick < 10; ++tick) EscapeStep();
    ASSERT_EQ(desktop.moves.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(desktop.moves[i].left, lefts[i]) << "step " << i + 1;
    // The edges glide separately, so the size changes on the way: after step 1 left is 150 and
    // right is 400 + 400 / 10 = 440.
    EXPECT_EQ(Width(desktop.moves[0]), 290);
    EXPECT_EQ(WindowRect(), (RECT{600, 300, 800, 400}));
    EscapeStep();
    EXPECT_EQ(desktop.moves.size(), 10u) << "the eleventh tick only takes the window's rectangle over";
    EXPECT_EQ(player.glideStep, 0);
    EscapeStep();
    EXPECT_EQ(desktop.moves.back(), (RECT{600, 300, 800, 400})) << "then it keeps moving onto itself";
    EXPECT_EQ(desktop.DrawsTaken(), 0) << "home size reached: no grow-back candidate";
}

TEST_F(Escape, ActivePlayerNeverMovesAndItsTargetFollowsTheWindow) {
    desktop.active = player.mainWindow;
    player.glideStep = 4;
    desktop.AddWindow(kStart);  // covered, but the user works in the player
    // The window is set away from its target, so the equality in the loop can hold only if the
    // tick copies the window's rectangle over.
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
        bool placementFails;
    };
    // Each row breaks one condition and keeps the others good: the first hides the window, the
    // last makes the placement query fail.
    const Case cases[] = {{false, 1, false}, {true, 2, false}, {true, 3, false},
                          {true, 6, false},  {true, 11, false}, {true, 1, true}};
    for (const Case& c : cases) {
        desktop.Window(player.mainWindow).visible = c.visible;
        desktop.showState = c.showState;
        desktop.placementFails = c.placementFails;
        // Step 10 is the value that a running tick would reset to 0, so finding it unchanged
        // proves that the gate comes before the glide.
        player.glideStep = 10;
        EscapeStep();
        EXPECT_EQ(player.glideStep, 10) << c.showState << " not even re-synchronised";
    }
    EXPECT_TRUE(desktop.moves.empty());
    EXPECT_EQ(desktop.MeasuresTaken(), 0);
}

TEST_F(Escape, CoveredWindowJumpsIntoAnEdgeBand) {
    // Fully covered: C = 2A, so no trim. Free room X = 700, Y = 700.
    desktop.AddWindow(kStart);
    // The axis draw is 0 for both axes, 1 for vertical, 2 for horizontal. q sets the depth of the
    // band: 0 gives 3 pixels, 1 to 3 give that many thirds of the free room. Side 1 is left or
    // top, side 0 right or bottom.
    struct Case {
        const char* name;
        std::vector<int> draws;  // axis, then per moved axis: mode 1, q, side, position
        RECT expected;
    };
    // The position counts upward from the band's lowest coordinate on either side. The left third
    // has 700 / 3 = 233 places, 0 to 232; the right third starts at 700 - 232 = 468, so draw 232
    // lands on 700, the last place where the window fits.
    const Case cases[] = {
        {"left band of 3 pixels, farthest in", {2, 1, 0, 1, 2}, {2, 300, 302, 400}},
        {"left third, at the edge", {2, 1, 1, 1, 0}, {0, 300, 300, 400}},
        {"left third, farthest in", {2, 1, 1, 1, 232}, {232, 300, 532, 400}},
        {"right third, farthest in", {2, 1, 1, 0, 0}, {468, 300, 768, 400}},
        {"right third, at the edge", {2, 1, 1, 0, 232}, {700, 300, 1000, 400}},
        {"whole room from the right", {2, 1, 3, 0, 0}, {1, 300, 301, 400}},
        {"bottom two thirds, farthest in", {1, 1, 2, 0, 0}, {400, 235, 700, 335}},
        {"bottom two thirds, at the edge", {1, 1, 2, 0, 465}, {400, 700, 700, 800}},
        {"both axes, x first: right third, then top band", {0, 1, 1, 0, 232, 1, 0, 1, 1}, {700, 1, 1000, 101}},
    };
    for (const Case& c : cases) {
        // The candidates here are less covered than the start and get adopted, so the next row
        // would otherwise begin from the previous row's target.
        PutWindow(kStart);
        TickWith(c.draws);
        EXPECT_EQ(player.probeRect, c.expected) << c.name;
    }
}

TEST_F(Escape, CoveredWindowNudgesByHalfAStepOrSettlesNearTheNearerEdge) {
    desktop.AddWindow({0, 0, 1200, 800});  // covers every candidate as fully as the background
    // The step draw r counts modulo 100 and gives a step of r x 70 / 99, so 99 means the full 70.
    // The position draw, modulo the step, is added to left minus half a step: 200 - 35 + 0 = 165,
    // or 500 - 35 + 69 = 534.
    struct Case {
        const char* name;
        int32_t areaRight;
        // Within half a step of an edge the window is placed in the step next to that edge
        // instead. At 674 the right gap is 35, exactly half: the result is 709 - 69 = 640, where a
        // plain nudge would give 674 - 35 = 639.
        int32_t left;
        std::vector<int> draws;  // horizontal only, nudge: step, position
        int32_t expectedLeft;
    };
    // Work area 1009 wide: X = 709, and X / 10 = 70 is taken before the product.
    const Case cases[] = {
        {"within half a step of the left edge", 1009, 20, {2, 0, 99, 69}, 69},
        {"nearer the left, farther than half a step", 1009, 200, {2, 0, 99, 0}, 165},
        {"within half a step of the right edge", 1009, 690, {2, 0, 99, 0}, 640},
        {"right edge, at most one step in", 1009, 690, {2, 0, 99, 69}, 709},
        {"exactly half a step from the right edge", 1009, 674, {2, 0, 99, 0}, 640},
        {"nearer the right, farther than half a step", 1009, 500, {2, 0, 99, 69}, 534},
        {"step 90 x 70 / 99 = 63, half 31", 1009, 200, {2, 0, 190, 0}, 169},
        {"a step below 3 is raised to 3", 1009, 500, {2, 0, 0, 5}, 501},
        {"equal gaps count as nearer the right", 300, 0, {2, 0, 0, 0}, -2},
    };
    for (const Case& c : cases) {
        SetWorkArea({0, 0, c.areaRight, 800});
        PutWindow({c.left, 300, c.left + 300, 400});
        TickWith(c.draws);
        EXPECT_EQ(player.probeRect, (RECT{c.expectedLeft, 300, c.expectedLeft + 300, 400})) << c.name;
    }
}

TEST_F(Escape, WindowWiderThanTheWorkAreaJumpsWithinThreePixelsAndIsCutToItsWidth) {
    const RECT wide = {400, 300, 1600, 400};
    desktop.AddWindow(wide);
    // The second copy keeps the trim away. With A = 120000 the background covers 60000, so one
    // copy would make C = 1.5A, inside the trim range; two make it 2.5A.
    desktop.AddWindow(wide);
    PutWindow(wide);
    // The free room is 1000 - 1200, below zero, so even the whole-room band has just 3 places and
    // draw 5 counts as 5 mod 3 = 2.
    TickWith({2, 1, 3, 1, 5});
    EXPECT_EQ(player.probeRect, (RECT{2, 300, 1002, 400}));
}

TEST_F(Escape, CandidateIsAdoptedOnlyWhenStrictlyLessCovered) {
    const HWND cover = desktop.AddWindow(kStart);
    // Left third band at 0: uncovered apart from the background, so adopted.
    TickWith({2, 1, 1, 1, 0});
    EXPECT_EQ(player.targetRect, (RECT{0, 300, 300, 400}));
    EXPECT_EQ(player.glideStep, 1);
    // The tick that adopts a target also makes the first glide step: 400 + (0 - 400) / 10 = 360.
    EXPECT_EQ(WindowRect().left, 360);
    // Now the target is covered as much as the candidate: the target stays.
    desktop.Window(cover).rect = desktop.workArea;
    // Both rectangles have C = 2A here. If equality won, a window with no better place to go would
    // keep swapping targets.
    TickWith({2, 1, 1, 1, 100});
    EXPECT_EQ(player.targetRect, (RECT{0, 300, 300, 400}));
    EXPECT_EQ(player.glideStep, 2);
}

TEST_F(Escape, TrimsOnlyBetweenAHundredAndOnePercentAndTwiceTheArea) {
    // A = 30000; the background adds A, strips over the window the excess.
    struct Case {
        const char* name;
        // The limits lie outside the trim range: at 300 (C = 1.01A) and at 30000 (C = 2A) no trim
        // draw is taken at all.
        int32_t excess;
        std::vector<int> trimDraws;  // after the vertical nudge that keeps the top
        RECT expected;
    };
    // The trim draws are yes or no, then 0 for width or 1 for height, then the position. The cut
    // removes about a tenth of the excess: 29999 / (100 x 10) rounds up to 30 columns, 29999 /
    // (300 x 10) to 10 rows. The position counts modulo the cut plus one, so 31 mod 31 = 0 keeps
    // the left edge.
    const Case cases[] = {
        {"at 101 %", 300, {}, kStart},
        {"just above 101 %: the width by ceil(301 / 1000)", 301, {1, 0, 1}, {401, 300, 700, 400}},
        {"just below twice: the width by 30", 29999, {1, 0, 31}, {400, 300, 670, 400}},
        {"just below twice: the height by 10", 29999, {1, 1, 10}, {400, 310, 700, 400}},
        {"just below twice: the height, kept at the top", 29999, {1, 1, 11}, {400, 300, 700, 390}},
        {"an excess of exactly a tenth: the height by 1", 3000, {1, 1, 1}, {400, 301, 700, 400}},
        {"between, but the draw says no", 10000, {0}, kStart},
        {"at twice", 30000, {}, kStart},
    };
    for (const Case& c : cases) {
        PutWindow(kStart);
        // Full rows from the top plus a partial last row make the excess exact to the pixel: 29999
        // is 99 rows and 299 pixels, and the two strips do not overlap.
        const int32_t rows = c.excess / 300;
        const int32_t rest = c.excess % 300;
        std::vector<HWND> strips;
        if (rows > 0) strips.push_back(desktop.AddWindow({400, 300, 700, 300 + rows}));
        if (rest > 0) strips.push_back(desktop.AddWindow({400, 399, 400 + rest, 400}));
        // Vertical nudge that keeps the top (step 70, half 35, shift 35 - 35).
        std::vector<int> draws = {1, 0, 99, 35};
        draws.insert(draws.end(), c.trimDraws.begin(), c.trimDraws.end());
        TickWith(draws);
        EXPECT_EQ(player.probeRect, c.expected) << c.name;
        // The strips stay on the desktop, and a visible one would add to the next row's excess.
        for (HWND strip : strips) desktop.Window(strip).visible = false;
    }
}

TEST_F(Escape, HugeWindowsAreMeasuredAndTrimmedWithoutOverflow) {
    // 60000 x 60000 = 3.6e9 and its cover 5.4e9: beyond 32 bits, inside the trim window.
    SetWorkArea({0, 0, 200000, 200000});
    PutWindow({0, 0, 60000, 60000});
    player.homeRect = player.targetRect;
    desktop.AddWindow({0, 0, 60000, 30000});
    // Vertical nudge at the top edge, then a trim of the width by ceil(1.8e9 / 600000).
    TickWith({1, 0, 99, 0, 1, 0, 0});
    EXPECT_EQ(player.probeRect, (RECT{0, 0, 57000, 60000}));
    // The narrower rectangle has 3.42e9 + 1.71e9 = 5.13e9 of cover, below the target's 5.4e9.
    EXPECT_EQ(player.targetRect, player.probeRect) << "less covered, so adopted";
}

TEST_F(Escape, SpareMarginsAreWhatTheFittedVideoLeaves) {
    struct Case {
        int32_t videoWidth, videoHeight, width, height;
        SpareMargins expected;
    };
    // The video area is 18 pixels narrower and 78 lower than the window, so 401 x 318 leaves 383 x
    // 240. The video takes 320 x 240 of it, and 383 - 320 = 63 is spare.
    const Case cases[] = {
        {320, 240, 401, 318, {63, 0}},   // video area 383 x 240: fills the height
        {320, 240, 338, 379, {0, 61}},   // video area 320 x 301: fills the width
        {320, 240, 338, 318, {0, 0}},    // equal scales
        {300, 199, 418, 278, {98, 0}},   // 300 x 200 / 199 = 301.5 rounds to 302
    };
    player.hasVideo = true;
    for (const Case& c : cases) {
        player.videoWidth = c.videoWidth;
        player.videoHeight = c.videoHeight;
        const SpareMargins spare = ComputeSpareMargins(c.width, c.height);
        EXPECT_EQ(spare.width, c.expected.width) << c.width << " x " << c.height;
        EXPECT_EQ(spare.height, c.expected.height) << c.width << " x " << c.height;
    }
    // The last row's video size is still set, so the flag alone must turn the margins off.
    player.hasVideo = false;
    const SpareMargins none = ComputeSpareMargins(401, 318);
    EXPECT_EQ(none.width + none.height, 0);
}

TEST_F(Escape, VideoWindowIsTrimmedToTheVideosAspectRatio) {
    player.hasVideo = true;
    player.videoWidth = 320;
    player.videoHeight = 240;
    struct Case {
        const char* name;
        RECT start;
        // A spare margin is removed whole and split over both sides: 63 / 2 = 31 on the left, and
        // the draw decides whether the odd pixel joins it. Both pixel draws are taken even if one
        // margin is 0, where the draw has no effect.
        std::vector<int> draws;  // vertical nudge, trim, left's odd pixel, top's odd pixel
        RECT expected;
    };
    // For the 401 x 318 window the free height is 482, the step 48 and its half 24, so position 35
    // puts the top at 300 - 24 + 35 = 311.
    const Case cases[] = {
        {"spare width 63, the odd pixel left", {400, 300, 801, 618}, {1, 0, 99, 35, 1, 0, 1}, {431, 311, 769, 629}},
        {"spare width 63, the odd pixel right", {400, 300, 801, 618}, {1, 0, 99, 35, 1, 1, 0}, {432, 311, 770, 629}},
        {"spare height 61, the odd pixel below", {400, 300, 738, 679}, {1, 0, 99, 21, 1, 1, 0}, {400, 330, 738, 648}},
        {"spare height 61, the odd pixel above", {400, 300, 738, 679}, {1, 0, 99, 21, 1, 0, 1}, {400, 331, 738, 649}},
    };
    for (const Case& c : cases) {
        PutWindow(c.start);
        // Half the window's area again: lightly covered.
        const HWND strip = desktop.AddWindow(
            {c.start.left, c.start.top, c.start.right, c.start.top + Height(c.start) / 2});
        TickWith(c.draws);
        EXPECT_EQ(player.probeRect, c.expected) << c.name;
        desktop.Window(strip).visible = false;
    }
}

TEST_F(Escape, GrowBackTakesOneStepTowardTheHomeSize) {
    struct Case {
        const char* name;
        RECT target;
        int32_t homeWidth, homeHeight;
        int32_t videoWidth, videoHeight;
        // Side 0 is the width, side 1 the height; a side already at its home size gives way to the
        // other. With a spare margin the side is fixed, since growing along the margin would add
        // only more spare room.
        std::vector<int> draws;  // side (without spare margins), position
        RECT expected;
    };
    // The position draw is the part of the growth that goes left or up: growth 9 with draw 4 gives
    // 100 - 4 = 96. Where only 5 of 9 pixels fit on the right, left must move by 4 to 9, so draw 5
    // picks 9 and gives 795 - 9 = 786.
    const Case cases[] = {
        {"width by (298 - 200) x 78 / 780 = 9", {100, 100, 300, 178}, 298, 78, 0, 0, {0, 4}, {96, 100, 305, 178}},
        {"the height drawn, at home: the width", {100, 100, 300, 178}, 298, 78, 0, 0, {1, 4}, {96, 100, 305, 178}},
        {"height by 2", {100, 100, 398, 150}, 298, 78, 0, 0, {1, 2}, {100, 98, 398, 150}},
        {"at least 1", {100, 100, 397, 178}, 298, 78, 0, 0, {0, 1}, {99, 100, 397, 178}},
        {"kept inside on the right", {795, 100, 995, 178}, 298, 78, 0, 0, {0, 0}, {791, 100, 1000, 178}},
        {"kept inside, moved the most", {795, 100, 995, 178}, 298, 78, 0, 0, {0, 5}, {786, 100, 995, 178}},
        {"no room on the left", {0, 100, 200, 178}, 298, 78, 0, 0, {0, 7}, {0, 100, 209, 178}},
        {"left of the work area: set to its edge", {-5, 100, 195, 178}, 298, 78, 0, 0, {0, 0}, {0, 100, 209, 178}},
        {"pushed past the left room: to the edge", {7, 100, 998, 178}, 1091, 78, 0, 0, {0, 0}, {0, 100, 1000, 178}},
        {"cut to the work area's width", {0, 100, 995, 178}, 1100, 78, 0, 0, {0, 0}, {0, 100, 1000, 178}},
        {"spare height: the width, no side draw", {400, 300, 738, 679}, 400, 400, 320, 240, {3}, {397, 300, 742, 679}},
        {"spare width: the height", {400, 300, 801, 618}, 450, 400, 320, 240, {5}, {400, 295, 801, 624}},
        {"spare width, height at home: the width", {400, 300, 801, 618}, 450, 318, 320, 240, {2}, {398, 300, 803, 618}},
    };
    for (const Case& c : cases) {
        player.hasVideo = c.videoWidth > 0;
        player.videoWidth = c.videoWidth;
        player.videoHeight = c.videoHeight;
        PutWindow(c.target);
        player.homeRect = {0, 0, c.homeWidth, c.homeHeight};
        TickWith(c.draws);
        EXPECT_EQ(player.probeRect, c.expected) << c.name;
        EXPECT_EQ(player.targetRect, c.expected) << c.name << ": adopted without measuring";
    }
}

TEST_F(Escape, GrowBackReachesTheHomeSizeAndNeverShrinks) {
    const RECT small = {100, 100, 300, 150};
    PutWindow(small);
    player.homeRect = {100, 100, 398, 178};
    std::vector<int> draws;
    // The mix of values lets both sides grow. At two draws a tick, 120 ticks need 240 of these
    // 400.
    for (int i = 0; i < 400; ++i) draws.push_back(i % 3 == 0 ? i % 2 : 3);
    desktop.Script(draws);
    RECT last = small;
    for (int tick = 0; tick < 120 && !(Width(last) == 298 && Height(last) == 78); ++tick) {
        const int measures = desktop.MeasuresTaken();
        EscapeStep();
        EXPECT_EQ(desktop.MeasuresTaken() - measures, 1) << "a grow-back is not measured";
        const RECT now = player.targetRect;
        EXPECT_GE(Width(now), Width(last)) << "tick " << tick;
        EXPECT_GE(Height(now), Height(last)) << "tick " << tick;
        // The minimum growth of 1 is what lets the loop finish: a tenth of the last few missing
        // pixels would round to 0.
        EXPECT_GT(Width(now) + Height(now), Width(last) + Height(last)) << "tick " << tick;
        last = now;
    }
    EXPECT_EQ(Width(last), 298);
    EXPECT_EQ(Height(last), 78);
    // A glide lands on its target at step 10, so eleven more ticks are enough for the window to
    // arrive.
    for (int tick = 0; tick < 11; ++tick) EscapeStep();
    EXPECT_EQ(WindowRect(), player.targetRect) << "the window followed";
    EXPECT_EQ(Width(WindowRect()), 298);
}

TEST_F(Escape, ZeroSizesAreNeverDividedBy) {
    // A home size shrunk to nothing at start: no grow-back.
    player.homeRect = {0, 0, 500, 0};
    EscapeStep();
    EXPECT_EQ(desktop.DrawsTaken(), 0);
    EXPECT_EQ(player.targetRect, kStart);
    // A window reported without width measures no cover and grows back by a tenth of home.
    player.homeRect = kStart;
    PutWindow({400, 300, 400, 400});
    // The width grows by 300 / 10 = 30, and position 0 leaves the left edge at 400.
    TickWith({0, 0});
    EXPECT_EQ(player.targetRect, (RECT{400, 300, 430, 400}));
}
