// Films as their users expect, on a private X desktop: the player in this process (its state
// read on its GUI thread), keys through xdotool, the screen read by an independent X client
// and the sound captured by SDL's disk driver. `#` switches the audio track while it plays.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/player_state.h"
#include "platform/win32/classes/window.h"
#include "tests/support/film_media.h"
#include "tests/support/graph_run.h"
#include "tests/support/in_process_player_test.h"
#include "tests/support/tone_reading.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_client.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int64_t kFrameBytes = kChannels * 2;
// The disk device's period at 48 kHz, and the tone reading's window.
constexpr int64_t kPeriodFrames = 2048;
constexpr int64_t kWindowFrames = kRate / 100;

class Film : public InProcessPlayerTest {
protected:
    InProcessPlayer& StartFilm(const std::string& name, const FilmRecipe& recipe) {
        const std::string path = scratch.File(name);
        std::string error;
        EXPECT_TRUE(WriteFilm(path, recipe, &error)) << error;
        return Start(path);
    }

    uint32_t MainNative() { return Gui([] { return Own(player.mainWindow)->NativeId(); }); }
    bool Key(const std::string& key) { return RunXdotool(*session, {"key", key}); }
    bool NoteShows(const std::u16string& text) {
        return WaitForGui([&] { return WindowText(player.noteWindow) == text && IsWindowVisible(player.noteWindow); });
    }
    // From the driver: the track of a kind that plays.
    LONG Current(DWORD kind) {
        return Gui([kind] {
            LONG track = kNoTrack;
            if (player.mediaTracks != nullptr) player.mediaTracks->GetCurrentTrack(kind, &track);
            return track;
        });
    }
    int64_t FramesPlayed() const {
        std::error_code ignored;
        return static_cast<int64_t>(std::filesystem::file_size(capture, ignored)) / kFrameBytes;
    }
};

}  // namespace

// The tones' phases show any gap, repeat or skip where the second track takes over; the
// switch is heard within a period of the moment the player took the key, in the window and
// in full screen (where the key reaches the player through the full-screen video).
class FilmInWindowAndFullScreen : public Film, public testing::WithParamInterface<bool> {};

TEST_P(FilmInWindowAndFullScreen, HashSwitchesTheSoundTrackWithinAPeriodAndNothingBetween) {
    const bool fullScreen = GetParam();
    {
        FilmRecipe recipe;
        recipe.container = "mov";
        recipe.seconds = 3.0;
        recipe.audio = {Tone(300.0, "eng", "", true), Tone(900.0, "ger")};
        InProcessPlayer& lumora = StartFilm("tracks.mov", recipe);
        int64_t pressed = 0;
        int64_t taken = 0;
        lumora.Drive([&] {
            ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 1.0; }, 10s));
            ASSERT_TRUE(client->Activate(MainNative()));
            if (fullScreen) {
                ASSERT_TRUE(Key("f"));
                ASSERT_TRUE(WaitForGui([] {
                    LONG mode = OAFALSE;
                    player.videoWindow->get_FullScreenMode(&mode);
                    return mode != OAFALSE;
                }));
            }
            pressed = FramesPlayed();
            ASSERT_TRUE(Key("numbersign"));
            ASSERT_TRUE(WaitUntil([&] { return Current(kAudioTracks) == 1; }, 5s));
            taken = FramesPlayed();
            EXPECT_TRUE(NoteShows(u"Audio 2 of 2: ger"));
            ASSERT_TRUE(WaitUntil([&] { return run->HasQuit(); }, 10s));
        });
        EXPECT_EQ(lumora.Run(), 0);
        const ToneSwitchReading reading = ReadToneSwitch(ReadBytes(capture), kChannels, kRate, 300.0, 900.0);
        EXPECT_GT(reading.beforeWindows, 80);
        EXPECT_GT(reading.afterWindows, 80);
        EXPECT_LE(reading.otherWindows, 1) << "at most the window the switch falls in";
        EXPECT_LE(reading.worstPhaseFrames, 1.5) << "a gap, a repeat or a skip where the tracks meet";
        EXPECT_GE(reading.switchFrame, pressed - kWindowFrames);
        EXPECT_LE(reading.switchFrame, taken + kPeriodFrames + kWindowFrames);
    }
}

INSTANTIATE_TEST_SUITE_P(Views, FilmInWindowAndFullScreen, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "FullScreen" : "Window"; });
