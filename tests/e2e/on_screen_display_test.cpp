// The on-screen display as the user sees it: the player in this process on a private X
// desktop (its note window and state read on its GUI thread), keys through xdotool, and the
// screen read by an independent X client. A solid grey video makes every pixel of the
// picture predictable, so a note shows as dark pixels where the picture was grey, and its
// going as the grey coming back exactly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <thread>

#include "app/layout.h"
#include "app/player_state.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/windows/widget_host.h"
#include "platform/win32/windows/window_object.h"
#include "tests/support/graph_run.h"
#include "tests/support/in_process_player_test.h"
#include "tests/support/test_media.h"
#include "tests/support/x_client.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

constexpr PictureLevels kGrey{180, 128, 128};

bool Dark(uint32_t pixel) { return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 96; }

// The note's white text.
bool AnyLight(const std::vector<uint32_t>& pixels) {
    for (uint32_t pixel : pixels) {
        if (((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 && (pixel & 0xFF) > 200) return true;
    }
    return false;
}

// Every pixel of `pixels` within a few levels of the first: the solid picture.
bool Solid(const std::vector<uint32_t>& pixels) {
    if (pixels.empty()) return false;
    for (uint32_t pixel : pixels) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((pixels[0] >> shift) & 0xFF)) > 3) {
                return false;
            }
        }
    }
    return true;
}

class OnScreenDisplay : public InProcessPlayerTest {
protected:
    // `seconds` of sound, with a solid grey video of 320 x 240 when `withVideo`.
    InProcessPlayer& Start(double seconds, bool withVideo) {
        MediaRecipe recipe = AudioRecipe(withVideo ? "mp4" : "wav", withVideo ? "aac" : "pcm_s16le", "", 44100, 2, seconds);
        recipe.withVideo = withVideo;
        recipe.videoWidth = 320;
        recipe.videoHeight = 240;
        recipe.videoSolid = true;
        recipe.videoLevels = kGrey;
        const std::string path = scratch.File(withVideo ? "grey.mp4" : "song.wav");
        std::string error;
        EXPECT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        return InProcessPlayerTest::Start(path);
    }

    // The point a little inside the note's box, at the client area's top-left.
    XRect NoteCorner() {
        const int inset = Gui([] { return player.rowHeight / 2 + 2; });
        return XRect{inset, inset, inset + 1, inset + 1};
    }
    // Where the note's first line is drawn.
    XRect NoteLine() {
        const int row = Gui([] { return player.rowHeight; });
        return XRect{row / 2, row / 2, row / 2 + 8 * row, row / 2 + 2 * row};
    }
    bool NoteShows(const std::u16string& text) {
        return WaitForGui([&] { return WindowText(player.noteWindow) == text && IsWindowVisible(player.noteWindow); });
    }
    bool Key(const std::string& key) { return RunXdotool(*session, {"key", key}); }

};

}  // namespace

// Pausing shows "Paused" over the video's top-left without moving or resizing anything or
// taking the focus; 2 s later the picture is the untouched grey again. Resuming says so.
TEST_F(OnScreenDisplay, ANoteShowsOverTheVideoForAMomentAndLeavesThePictureUntouched) {
    InProcessPlayer& lumora = Start(8.0, true);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.5; }, 10s));
        const uint32_t native = MainNative();
        ASSERT_TRUE(client->Activate(native));
        const XRect video = OnScreen(VideoInClient());
        ASSERT_TRUE(WaitUntil([&] { return Solid(client->CapturePixels(video)); })) << "the grey picture shows";
        const std::vector<uint32_t> untouched = client->CapturePixels(video);
        const std::optional<XRect> outer = client->OuterRect(native);
        QWidget* const focused = Gui([] { return QApplication::focusWidget(); });

        ASSERT_TRUE(Key("space"));
        ASSERT_TRUE(NoteShows(u"Paused"));
        const Clock::time_point shown = Clock::now();
        EXPECT_TRUE(WaitUntil([&] { return Dark(client->CapturePixels(OnScreen(NoteCorner())).at(0)); }))
            << "the note's box is at the client area's top-left, over the video";
        Screenshot("on_screen_display_note.png", *client->OuterRect(native));
        EXPECT_FALSE(Solid(client->CapturePixels(video)));
        EXPECT_TRUE(client->OuterRect(native) == outer) << "the window keeps its size";
        EXPECT_TRUE(OnScreen(VideoInClient()) == video) << "and the video its place";
        EXPECT_EQ(Gui([] { return QApplication::focusWidget(); }), focused) << "the note takes no focus";

        std::this_thread::sleep_until(shown + 2s);
        EXPECT_FALSE(Gui([] { return IsWindowVisible(player.noteWindow) != FALSE; }));
        EXPECT_EQ(client->CapturePixels(video), untouched) << "the picture as it was, to the pixel";
        Screenshot("on_screen_display_after.png", *client->OuterRect(native));

        ASSERT_TRUE(Key("space"));
        EXPECT_TRUE(NoteShows(u"Playing"));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// A seek says where it goes; in full screen the note is drawn over the full-screen video's
// top-left, and back in the window it is the window's again.
TEST_F(OnScreenDisplay, SeeksShowWhereTheyGoAlsoInFullScreen) {
    InProcessPlayer& lumora = Start(20.0, true);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        ASSERT_TRUE(client->Activate(MainNative()));
        ASSERT_TRUE(Key("space"));
        ASSERT_TRUE(NoteShows(u"Paused"));
        const double at = Gui([] {
            player.mediaPosition->get_CurrentPosition(&player.currentPosition);
            return player.currentPosition;
        });
        ASSERT_TRUE(Key("Right"));
        const int second = static_cast<int>(at + 5.0);
        const std::u16string expected = u"00:00:" + std::u16string{static_cast<char16_t>(u'0' + second / 10),
                                                                    static_cast<char16_t>(u'0' + second % 10)} +
                                        u" / 00:00:20";
        EXPECT_TRUE(NoteShows(expected)) << "5 s on from " << at;

        ASSERT_TRUE(Key("f"));
        const XRect screen = client->Screen();
        ASSERT_TRUE(WaitUntil([&] {
            for (uint32_t window : client->Stacking()) {
                if (client->IsFullScreen(window) && client->ClientRect(window) == screen) return true;
            }
            return false;
        }));
        // The screen's top-left is the black bar above the 4:3 picture: the note shows by its text.
        const XRect line = NoteLine();
        ASSERT_TRUE(WaitUntil([&] { return !AnyLight(client->CapturePixels(line)); }, 3s)) << "the first note has gone";
        ASSERT_TRUE(Key("Left"));
        EXPECT_TRUE(NoteShows(u"00:00:" + std::u16string{static_cast<char16_t>(u'0' + (second - 5) / 10),
                                                          static_cast<char16_t>(u'0' + (second - 5) % 10)} +
                              u" / 00:00:20"));
        EXPECT_TRUE(WaitUntil([&] { return AnyLight(client->CapturePixels(line)); }))
            << "over the full-screen video, at the screen's top-left";
        Screenshot("on_screen_display_full_screen.png", screen);

        ASSERT_TRUE(Key("Escape"));
        EXPECT_TRUE(WaitForGui([] { return WidgetOfWindow(player.noteWindow)->window() == Own(player.mainWindow)->Widget()->window(); }));
        ASSERT_TRUE(Key("space"));
        EXPECT_TRUE(NoteShows(u"Playing"));
        EXPECT_TRUE(WaitUntil([&] { return Dark(client->CapturePixels(OnScreen(NoteCorner())).at(0)); }))
            << "in the window again";
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// Without video the note lies over the information text and goes the same way.
TEST_F(OnScreenDisplay, WithoutVideoTheNoteLiesOverTheInformationText) {
    InProcessPlayer& lumora = Start(6.0, false);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        ASSERT_TRUE(client->Activate(MainNative()));
        const XRect corner = OnScreen(NoteCorner());
        const uint32_t before = client->CapturePixels(corner).at(0);
        ASSERT_FALSE(Dark(before)) << "the light information text";
        ASSERT_TRUE(Key("space"));
        ASSERT_TRUE(NoteShows(u"Paused"));
        const Clock::time_point shown = Clock::now();
        EXPECT_TRUE(WaitUntil([&] { return Dark(client->CapturePixels(corner).at(0)); }));
        std::this_thread::sleep_until(shown + 2s);
        EXPECT_EQ(client->CapturePixels(corner).at(0), before);
    });
    EXPECT_EQ(lumora.Run(), 0);
}
