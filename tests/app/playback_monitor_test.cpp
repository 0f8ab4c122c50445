/*
 * Checks when playback counts as stalled, and how a position becomes a slider value. Each tick a
 * test may move the scripted position and raise the global audioSeen flag, then polls once. A tick
 * with progress restores the countdown in player, one without takes a step from it, and the poll
 * that uses it up returns true. Progress means a changed position and, while the file has sound
 * that has not ended, a raised flag as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "amplifier/audio_seen.h"
#include "app/playback_monitor.h"
#include "app/player_state.h"

namespace {

// A position that the test moves by hand.
class ScriptedPosition final : public IMediaPosition {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT get_Duration(REFTIME* value) override {
        *value = 10.0;
        return S_OK;
    }
    HRESULT put_CurrentPosition(REFTIME) override { return S_OK; }
    HRESULT get_CurrentPosition(REFTIME* value) override {
        // Leaves the caller's value unwritten, so a failed read offers no new position.
        if (failing) return E_FAIL;
        *value = position;
        return S_OK;
    }
    double position = 0.0;
    bool failing = false;
};

class Monitor : public ::testing::Test {
protected:
    // Also called in the middle of a test to start over; it leaves the scripted position and
    // audioEnded as they are.
    void SetUp() override {
        player.mediaPosition = &source;
        player.currentPosition = 0.0;
        player.lastPosition = 0.0;
        player.stallCountdown = kStallTicks;
        player.isPlaying = true;
        player.hasAudio = true;
        audioSeen.store(false, std::memory_order_relaxed);
    }
    void TearDown() override { player.mediaPosition = nullptr; }

    // Ticks until the stall runs out; -1 if it has not after `limit` ticks.
    int TicksUntilClose(int limit, bool moving, bool audio) {
        // Position and flag change before the poll, so the tick that is returned counts the polls
        // made, starting from 1.
        for (int tick = 1; tick <= limit; ++tick) {
            if (moving) source.position += 0.1;
            if (audio) audioSeen.store(true, std::memory_order_relaxed);
            if (PollAndCheckStall()) return tick;
        }
        return -1;
    }

    ScriptedPosition source;
};

}  // namespace

TEST_F(Monitor, PlaybackThatNeverLeavesZeroClosesAfter150Ticks) {
    EXPECT_EQ(TicksUntilClose(200, false, true), 150);
}

TEST_F(Monitor, MovingPositionWithoutAudioBuffersIsStalledWhenTheFileHasAudio) {
    EXPECT_EQ(TicksUntilClose(200, true, false), 150);
    // Restores the used-up countdown. It also sets hasAudio to true, so that field has to be
    // cleared after this call.
    SetUp();
    player.hasAudio = false;
    EXPECT_EQ(TicksUntilClose(1000, true, false), -1) << "without audio only the position counts";
}

TEST_F(Monitor, OnceTheSoundHasEndedOnlyThePositionCounts) {
    player.audioEnded = true;
    EXPECT_EQ(TicksUntilClose(1000, true, false), -1) << "the pictures of a film outlast its sound";
    // The moving ticks before kept restoring the countdown, so the full 150 are available again.
    EXPECT_EQ(TicksUntilClose(200, false, false), 150) << "a position that stands still is still a stall";
    // SetUp does not touch audioEnded, so it has to be put back here for the tests that follow.
    player.audioEnded = false;
}

TEST_F(Monitor, MovingPositionWithAudioResetsTheCountdownAndClearsTheFlag) {
    // Sound alone is no progress: 140 of the 150 ticks are used up and 10 remain.
    EXPECT_EQ(TicksUntilClose(140, false, true), -1);
    EXPECT_EQ(player.stallCountdown, 10);
    EXPECT_EQ(TicksUntilClose(1, true, true), -1);
    EXPECT_EQ(player.stallCountdown, kStallTicks);
    EXPECT_FALSE(audioSeen.load(std::memory_order_relaxed));
    EXPECT_EQ(player.lastPosition, source.position);
}

TEST_F(Monitor, PauseFreezesTheCountdownAndTheFlag) {
    EXPECT_EQ(TicksUntilClose(100, false, false), -1);
    player.isPlaying = false;
    // Raised during the pause to show that a paused poll does not clear it.
    audioSeen.store(true, std::memory_order_relaxed);
    for (int tick = 0; tick < 1000; ++tick) EXPECT_FALSE(PollAndCheckStall());
    EXPECT_EQ(player.stallCountdown, 50);
    EXPECT_TRUE(audioSeen.load(std::memory_order_relaxed));
    player.isPlaying = true;
    audioSeen.store(false, std::memory_order_relaxed);
    EXPECT_EQ(TicksUntilClose(100, false, false), 50) << "resumes from where it stood";
}

TEST_F(Monitor, FailingPollsKeepThePreviousPositionAndEventuallyStall) {
    source.position = 3.0;
    audioSeen.store(true, std::memory_order_relaxed);
    EXPECT_FALSE(PollAndCheckStall());
    EXPECT_EQ(player.lastPosition, 3.0);
    source.failing = true;
    source.position = 4.0;
    // The source moves on at each tick, but its reads fail, so the position stays at 3.0 and
    // counts as standing still.
    EXPECT_EQ(TicksUntilClose(200, true, true), 150);
    EXPECT_EQ(player.currentPosition, 3.0);
}

TEST(Thumb, ValueIsTheFractionOfTheDurationTruncatedAndClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double position, duration;
        int expected;
    };
    // 5 / 10 × 65535 is 32767.5, cut to 32767. A quotient that is not finite gives 0, even 1e300 /
    // 1e-300, which overflows to infinity, whereas the large but finite 1e12 is clamped to 65535.
    const Case cases[] = {
        {0.0, 10.0, 0},      {5.0, 10.0, 32767},    {10.0, 10.0, 65535},
        {20.0, 10.0, 65535}, {1e300, 1e-300, 0},    {-1.0, 10.0, 0},     {3.0, 0.0, 0},
        {0.0, 0.0, 0},       {nan, 10.0, 0},        {inf, 10.0, 0},      {9.99999, 10.0, 65534},
        // Far past the end or before the start: clamped before the integer conversion.
        {1e12, 1.0, 65535},  {-1e12, 1.0, 0},
        // Division first: 1.1 / 1.1 is exactly 1, while 1.1 × 65535 / 1.1 falls just short.
        {1.1, 1.1, 65535},
    };
    for (const Case& c : cases) EXPECT_EQ(ThumbValue(c.position, c.duration), c.expected) << c.position << " / " << c.duration;
}
