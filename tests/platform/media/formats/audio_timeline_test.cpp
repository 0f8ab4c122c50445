#include "platform/media/formats/audio_timeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// At 1000 frames a second a frame is a millisecond: the tolerance is 40 frames.
constexpr int kRate = 1000;

struct Step {
    double startSeconds;
    int64_t frames;
    int64_t silence;
    int64_t skip;
};

struct TimelineCase {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const TimelineCase& test, std::ostream* out) { *out << test.name; }

class AudioTimelineTest : public testing::TestWithParam<TimelineCase> {};

TEST_P(AudioTimelineTest, SamplesArePlacedAtTheirTime) {
    AudioTimeline timeline(kRate);
    for (const Step& step : GetParam().steps) {
        const auto placed = timeline.Place(static_cast<REFERENCE_TIME>(step.startSeconds * UNITS), step.frames);
        EXPECT_EQ(placed.silenceFrames, step.silence) << "sample at " << step.startSeconds << " s";
        EXPECT_EQ(placed.skipFrames, step.skip) << "sample at " << step.startSeconds << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, AudioTimelineTest,
    testing::Values(
        TimelineCase{"ContiguousSamplesPlayAsTheyCome", {{0.0, 50, 0, 0}, {0.05, 50, 0, 0}, {0.1, 50, 0, 0}}},
        TimelineCase{"DifferencesWithinTheToleranceAreIgnored",
                     {{0.0, 50, 0, 0}, {0.09, 50, 0, 0}, {0.06, 50, 0, 0}, {0.19, 50, 0, 0}}},
        TimelineCase{"ALateStartGetsSilenceBeforeIt", {{0.5, 50, 500, 0}, {0.55, 50, 0, 0}}},
        TimelineCase{"AGapIsFilledExactly", {{0.0, 100, 0, 0}, {1.1, 100, 1000, 0}, {1.2, 100, 0, 0}}},
        TimelineCase{"AnOverlapIsTrimmed", {{0.0, 100, 0, 0}, {0.05, 100, 0, 50}, {0.15, 100, 0, 0}}},
        TimelineCase{"ASampleWhollyBeforeTheEndIsDropped", {{0.0, 300, 0, 0}, {0.1, 100, 0, 100}, {0.3, 50, 0, 0}}},
        TimelineCase{"ALongGapIsFilledWhole", {{0.0, 100, 0, 0}, {60.1, 100, 60000, 0}, {60.2, 100, 0, 0}}},
        TimelineCase{"AnEmptySampleBringsTheSilenceUpToItsTime",
                     {{0.0, 100, 0, 0}, {1.1, 0, 1000, 0}, {2.1, 0, 1000, 0}, {2.5, 100, 400, 0}, {2.6, 100, 0, 0}}}),
    [](const testing::TestParamInfo<TimelineCase>& info) { return std::string(info.param.name); });

TEST(AudioTimeline, AResetStartsTheNextSampleAtTheNextFrame) {
    AudioTimeline timeline(kRate);
    timeline.Place(0, 500);
    timeline.Reset();
    const auto placed = timeline.Place(UNITS / 10, 50);
    EXPECT_EQ(placed.silenceFrames, 100) << "time counts from the reset";
    EXPECT_EQ(placed.skipFrames, 0);
}

// After a flush within the segment (another track from where the last was cut), the next
// sample meets what was kept to the frame: an overlap or a hole inside the tolerance would be
// a repeat or a skip. Once a frame plays the tolerance is back.
TEST(AudioTimeline, ARejoinJoinsTheNextPlayedSampleExactly) {
    struct Case {
        const char* name;
        std::vector<Step> after;  // kept: 1000 frames, the first second
    };
    const Case cases[] = {
        {"an overlap inside the tolerance is trimmed", {{0.99, 50, 0, 10}, {1.03, 50, 0, 0}}},
        {"a hole inside the tolerance is filled", {{1.02, 50, 20, 0}, {1.09, 50, 0, 0}}},
        {"a sample wholly before the cut keeps the next one exact", {{0.9, 50, 0, 50}, {0.98, 50, 0, 20}}},
        {"then the tolerance holds again", {{0.995, 50, 0, 5}, {1.08, 50, 0, 0}}},
    };
    for (const Case& c : cases) {
        AudioTimeline timeline(kRate);
        timeline.Place(0, 3000);
        timeline.Rejoin(1000);
        for (const Step& step : c.after) {
            const auto placed = timeline.Place(static_cast<REFERENCE_TIME>(step.startSeconds * UNITS), step.frames);
            EXPECT_EQ(placed.silenceFrames, step.silence) << c.name << ", sample at " << step.startSeconds << " s";
            EXPECT_EQ(placed.skipFrames, step.skip) << c.name << ", sample at " << step.startSeconds << " s";
        }
    }
}

TEST(AudioTimeline, SamplesWithoutATimeFollowOnAndMoveTheEnd) {
    AudioTimeline timeline(kRate);
    timeline.Place(0, 100);
    timeline.Follow(200);
    const auto placed = timeline.Place(UNITS * 3 / 10, 100);
    EXPECT_EQ(placed.silenceFrames, 0);
    EXPECT_EQ(placed.skipFrames, 0);
}

// The source keeps its times within ten seconds of the latest end of its streams; the
// timeline still places any time without overflow.
TEST(AudioTimeline, TimesBeyondAnyFrameCountPlayOnOrDropTheSample) {
    for (const REFERENCE_TIME extreme : {INT64_MAX, INT64_MIN, INT64_MIN + 1}) {
        AudioTimeline timeline(INT32_MAX);
        const auto placed = timeline.Place(extreme, 100);
        EXPECT_EQ(placed.silenceFrames, 0) << extreme;
        EXPECT_LE(placed.skipFrames, 100) << extreme;
    }
}

}  // namespace
