/*
 * Checks which chapter start a step forward or back leads to from a given position, and when there
 * is none to go to.
 */
#include "app/long_seeks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Chapters at 0, 60, 62 and 200 s: where PgDn and PgUp go from each position.
TEST(LongSeeks, ChapterStepsGoToTheNextStartOrBackToThisOrThePreviousOne) {
    // Going back leads to the current chapter's start only when more than 5 s of it have passed:
    // 205.5 returns to 200, but 205.0 goes on to 62.
    const std::vector<double> starts{0.0, 60.0, 62.0, 200.0};
    const struct {
        double position;
        bool forward;
        bool moves;
        double target;
    } cases[] = {
        {0.0, true, true, 60.0},     {30.0, true, true, 60.0},    {60.0, true, true, 62.0},
        {61.0, true, true, 62.0},    {199.9, true, true, 200.0},  {200.0, true, false, 0.0},
        {500.0, true, false, 0.0},   {3.0, false, true, 0.0},     {30.0, false, true, 0.0},
        {64.0, false, true, 60.0},   {67.5, false, true, 62.0},   {62.0, false, true, 60.0},
        {205.0, false, true, 62.0},  {205.5, false, true, 200.0}, {-1.0, true, true, 0.0},
        {-1.0, false, false, 0.0},
    };
    for (const auto& c : cases) {
        double target = -1.0;
        EXPECT_EQ(ChapterStepTarget(starts, c.position, c.forward, &target), c.moves)
            << c.position << (c.forward ? " forward" : " back");
        // The target is compared only when a move is reported.
        if (c.moves) {
            EXPECT_EQ(target, c.target) << c.position << (c.forward ? " forward" : " back");
        }
    }
}

}  // namespace
