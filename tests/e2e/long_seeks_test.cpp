// Getting about in a long recording from the keyboard: a minute at a time with Up and Down,
// a chapter at a time with Page Up and Page Down (a tenth of the duration in a file without
// chapters), Home to the start; each from where playback is, each shown as a seek note. The
// recordings' chapters come from FFmpeg's metadata file. The player runs in this process,
// paused, so that every step can be checked to the graph's 100 ns.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/player_state.h"
#include "tests/support/chaptered_media.h"
#include "tests/support/in_process_player_test.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

// The seek note for a position and a duration below 100 hours: HH:MM:SS / HH:MM:SS, cut to
// the second, formatted here on its own.
std::u16string SeekNoteOf(double position, double duration) {
    const auto clock = [](double seconds) {
        const int whole = static_cast<int>(seconds);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
        return std::string(text);
    };
    const std::string note = clock(position) + " / " + clock(duration);
    return std::u16string(note.begin(), note.end());
}

class LongSeeks : public InProcessPlayerTest {
protected:
    InProcessPlayer& StartRecording(double seconds, const std::vector<double>& chapters) {
        const std::string path = scratch.File("recording.mka");
        std::string error;
        EXPECT_TRUE(WriteChapteredRecording(scratch, path, seconds, chapters, &error)) << error;
        return Start(path);
    }

    // From the driver: the file plays, then pauses where the graph is.
    void PlayThenPause() {
        ASSERT_TRUE(WaitForGui([] { return player.isPlaying && player.currentPosition > 0.3; }, 10s));
        ASSERT_TRUE(RunXdotool(*session, {"key", "space"}));
        ASSERT_TRUE(WaitForGui([] { return !player.isPlaying && PolledTheGraph(); }));
    }
    // From the driver: `key` puts the graph at `position`, and the note says so.
    void ExpectKeyGoesTo(const std::string& key, double position) {
        ASSERT_TRUE(RunXdotool(*session, {"key", key}));
        const double duration = Gui([] { return player.duration; });
        EXPECT_TRUE(WaitForGui([&] { return WindowText(player.noteWindow) == SeekNoteOf(position, duration); }))
            << key << " to " << position;
        EXPECT_NEAR(GraphPosition(), position, 1e-6) << key;
    }
};

}  // namespace

TEST_F(LongSeeks, UpAndDownStepAMinuteAndThePageKeysGoFromChapterToChapter) {
    InProcessPlayer& lumora = StartRecording(600.0, {0.0, 125.5, 300.0, 420.0});
    lumora.Drive([&] {
        PlayThenPause();
        const double start = GraphPosition();
        ExpectKeyGoesTo("Up", start + 60.0);
        ExpectKeyGoesTo("Up", start + 120.0);
        ExpectKeyGoesTo("Down", start + 60.0);
        ExpectKeyGoesTo("Next", 125.5);
        ExpectKeyGoesTo("Next", 300.0);
        // At a chapter's start Page Up goes back to the chapter before; more than 5 s into one,
        // back to its start.
        ExpectKeyGoesTo("Prior", 125.5);
        ExpectKeyGoesTo("Right", 130.5);
        ExpectKeyGoesTo("Right", 135.5);
        ExpectKeyGoesTo("Prior", 125.5);
        ExpectKeyGoesTo("Next", 300.0);
        ExpectKeyGoesTo("Next", 420.0);
        // Page Down in the last chapter goes nowhere.
        ASSERT_TRUE(RunXdotool(*session, {"key", "Next"}));
        ExpectKeyGoesTo("Down", 360.0);
        ExpectKeyGoesTo("Home", 0.0);
    });
    EXPECT_EQ(lumora.Run(), 0);
}

TEST_F(LongSeeks, WithoutChaptersThePageKeysStepATenthOfTheDuration) {
    InProcessPlayer& lumora = StartRecording(80.0, {});
    lumora.Drive([&] {
        PlayThenPause();
        const double start = GraphPosition();
        ExpectKeyGoesTo("Next", start + 8.0);
        ExpectKeyGoesTo("Next", start + 16.0);
        ExpectKeyGoesTo("Prior", start + 8.0);
    });
    EXPECT_EQ(lumora.Run(), 0);
}
