// The player's controls driven like a user drives them: xdotool input on a private X desktop
// with openbox, the player running in this process (so that its texts, fonts and state can be
// read on its GUI thread) with its sound on SDL's disk driver.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "app/layout.h"
#include "app/playback_monitor.h"
#include "app/player_state.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/frame_window.h"
#include "platform/win32/desktop/scroll_bar.h"
#include "platform/win32/desktop/window_scroll_bar.h"
#include "platform/win32/windows/window_object.h"
#include "tests/support/amplified_reference.h"
#include "tests/support/graph_run.h"
#include "tests/support/in_process_player_test.h"
#include "tests/support/shell_run.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_client.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
// The test files' audio: stereo, 16-bit.
constexpr int kChannels = 2;
constexpr size_t kFrameBytes = kChannels * 2;

QScrollBar* SeekBarWidget() { return static_cast<FrameWindow*>(Own(player.mainWindow))->ScrollBar(); }

// Where a part of a widget is in its top-level window. GUI thread.
XRect InTopLevel(const QWidget* widget, const QRect& local) {
    const QPoint at = widget->mapTo(widget->window(), local.topLeft());
    return XRect{at.x(), at.y(), at.x() + local.width(), at.y() + local.height()};
}

XRect SeekBarPartInTopLevel(QStyle::SubControl part) {
    QScrollBar* bar = SeekBarWidget();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return InTopLevel(bar, bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar));
}

// GUI thread.
LONG FullScreenMode() {
    LONG mode = 12345;
    player.videoWindow->get_FullScreenMode(&mode);
    return mode;
}

class Controls : public InProcessPlayerTest {
protected:
    // A file of the test signal, decoded for reference.
    std::string Make(const std::string& name, double seconds, int rate = kRate) {
        const std::string path = scratch.File(name);
        std::string error;
        EXPECT_TRUE(WriteTestMedia(path, AudioRecipe("wav", "pcm_s16le", "", rate, kChannels, seconds), &error)) << error;
        EXPECT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
        return path;
    }

    // H.264 at 64 x 48 with AAC audio; the video may run longer than the sound.
    std::string MakeVideo(const std::string& name, double audioSeconds, double videoSeconds) {
        const std::string path = scratch.File(name);
        MediaRecipe recipe = AudioRecipe("mp4", "aac", "", kRate, kChannels, audioSeconds);
        recipe.withVideo = true;
        recipe.videoSeconds = videoSeconds;
        std::string error;
        EXPECT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        return path;
    }

    // `control` points at a handle in `player`, which is read on the GUI thread.
    XRect ControlOnScreen(HWND* control) {
        return OnScreen(Gui([control] {
            QWidget* widget = Own(*control)->Widget();
            return InTopLevel(widget, widget->rect());
        }));
    }
    XRect SeekBarPart(QStyle::SubControl part) {
        return OnScreen(Gui([part] { return SeekBarPartInTopLevel(part); }));
    }

    // Presses and releases `button` at the middle of `area`, `count` times.
    void ClickAt(const XRect& area, const std::string& button, int count = 1) {
        const int x = (area.left + area.right) / 2;
        const int y = (area.top + area.bottom) / 2;
        EXPECT_TRUE(RunXdotool(*session, {"mousemove", std::to_string(x), std::to_string(y), "click", "--repeat",
                                          std::to_string(count), "--delay", "60", button}));
    }

    // Moves the main window's frame to (x, y) and gives its client area (scroll bar
    // included) the size, as a user dragging its edges would.
    void MoveAndSize(int x, int y, int width, int height) {
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        const std::string id = std::to_string(native);
        EXPECT_TRUE(RunXdotool(*session, {"windowmove", "--sync", id, std::to_string(x), std::to_string(y)}));
        EXPECT_TRUE(RunXdotool(*session, {"windowsize", "--sync", id, std::to_string(width), std::to_string(height)}));
        EXPECT_TRUE(WaitForGui([&] {
            const QSize size = Own(player.mainWindow)->Widget()->size();
            return size.width() == width && size.height() == height;
        }));
    }

    // From the driver: the managed window that covers the screen in the full-screen state, or 0.
    uint32_t FullScreenWindow() {
        for (uint32_t window : client->Stacking()) {
            if (client->IsFullScreen(window) && client->ClientRect(window) == client->Screen()) return window;
        }
        return 0;
    }

    // Saves the main window as the X server shows it, frame included.
    void Screenshot(const std::string& name) {
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        InProcessPlayerTest::Screenshot(name, client->OuterRect(native).value_or(XRect{}));
    }
    using InProcessPlayerTest::Screenshot;

    DecodedAudio reference;
};

}  // namespace

TEST_F(Controls, ClickOnTheButtonPausesWithSilenceAndAStillPositionThenResumes) {
    const std::string path = Make("song.wav", 3.0);
    InProcessPlayer& lumora = Start(path);
    Clock::time_point paused;
    Clock::time_point resumed;
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.5; }, 10s));
        ClickAt(ControlOnScreen(&player.playButton), "1");
        ASSERT_TRUE(ButtonShows(u"＞"));
        paused = Clock::now();
        EXPECT_FALSE(Gui([] { return player.isPlaying; }));
        ASSERT_TRUE(WaitForGui(PolledTheGraph));
        const double still = Gui([] { return player.currentPosition; });
        const std::u16string shown = Gui([] { return WindowText(player.positionEdit); });
        std::this_thread::sleep_for(700ms);  // ticks go on while paused
        EXPECT_EQ(Gui([] { return player.currentPosition; }), still);
        EXPECT_EQ(Gui([] { return WindowText(player.positionEdit); }), shown);
        EXPECT_EQ(shown, PositionTextOf(still));
        ClickAt(ControlOnScreen(&player.playButton), "1");
        ASSERT_TRUE(ButtonShows(u"∥"));
        resumed = Clock::now();
        EXPECT_TRUE(WaitForGui([&] { return player.currentPosition > still; }));
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 10s)) << "plays on to the end";
    });
    EXPECT_EQ(lumora.Run(), 0);

    ExpectPlayedWithOnePause(reference, Seconds(resumed - paused));
}

// The muted part of the capture: the played samples are the amplified stream with one
// stretch left out, which the device played as silence.
TEST_F(Controls, RightClickOnTheButtonMutesWithTheSmallFontAndUnmutes) {
    const std::string path = Make("song.wav", 3.0);
    InProcessPlayer& lumora = Start(path);
    Clock::time_point muted;
    Clock::time_point unmuted;
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.5; }, 10s));
        const int normalSize = Gui([] { return Own(player.playButton)->Widget()->font().pixelSize(); });
        const XRect button = ControlOnScreen(&player.playButton);
        const std::vector<uint32_t> before = client->CapturePixels(button);
        ClickAt(button, "3");
        ASSERT_TRUE(WaitForGui([] { return player.isMuted; }));
        muted = Clock::now();
        EXPECT_TRUE(Gui([] { return Own(player.playButton)->Font() == player.smallFont; }));
        const int smallSize = Gui([] { return Own(player.playButton)->Widget()->font().pixelSize(); });
        EXPECT_LT(smallSize, normalSize);
        EXPECT_NEAR(smallSize, normalSize / 2, 1);
        EXPECT_TRUE(WaitUntil([&] { return client->CapturePixels(button) != before; })) << "the smaller glyph is on the screen";
        EXPECT_TRUE(Gui([] { return player.isPlaying; })) << "the right button does not click";
        EXPECT_EQ(Gui([] { return WindowText(player.playButton); }), u"∥");
        Screenshot("controls_after_mute.png");
        std::this_thread::sleep_for(800ms);
        ClickAt(ControlOnScreen(&player.playButton), "3");
        ASSERT_TRUE(WaitForGui([] { return !player.isMuted; }));
        unmuted = Clock::now();
        EXPECT_TRUE(Gui([] { return Own(player.playButton)->Font() == player.normalFont; }));
        EXPECT_EQ(Gui([] { return Own(player.playButton)->Widget()->font().pixelSize(); }), normalSize);
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 10s)) << "plays on to the end";
    });
    EXPECT_EQ(lumora.Run(), 0);

    const SilentStretch mute = OneSilentStretch(ReadBytes(capture), AmplifiedReference(reference), kFrameBytes, 0);
    EXPECT_GT(mute.sharedStart, kRate / 2) << "the start sounded";
    EXPECT_TRUE(mute.silent) << "then silence, and after unmuting the stream goes on where the clock is";
    EXPECT_EQ(mute.playedFrames, mute.expectedFrames) << "the silence took the place of as many samples";
    EXPECT_NEAR(static_cast<double>(mute.expectedFrames) / kRate, Seconds(unmuted - muted), 0.15);
}

// Paused, the position moves only by the seeks, so every step can be checked exactly (to
// the graph's 100 ns).
TEST_F(Controls, SeekBarStepsAndThumbSeekAndThePositionTextFollows) {
    const std::string path = Make("long.wav", 12.0, 8000);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        MoveAndSize(100, 100, 360, 400);
        ClickAt(ControlOnScreen(&player.playButton), "1");
        ASSERT_TRUE(ButtonShows(u"＞"));
        const double duration = Gui([] { return player.duration; });
        // Steps start from the position the last tick polled: wait for a tick after the pause.
        ASSERT_TRUE(WaitForGui(PolledTheGraph));
        double expected = GraphPosition();
        const auto expectAt = [&](double position, const char* what) {
            EXPECT_TRUE(WaitForGui([&] { return WindowText(player.positionEdit) == PositionTextOf(position); }))
                << what << ": " << position;
            const double reached = GraphPosition();
            EXPECT_NEAR(reached, position, 1e-6) << what;
            // The thumb follows the graph's position, which each seek rounds to 100 ns: after a
            // few steps it can lie a little below the sum of the steps.
            EXPECT_TRUE(WaitForGui([&] { return std::abs(SeekBarWidget()->value() - reached / duration * 65535) <= 1; }))
                << what << ": the thumb follows";
        };
        const double line = 1.0 / 60;
        ClickAt(SeekBarPart(QStyle::SC_ScrollBarAddPage), "1");
        expectAt(expected += 5.0, "trough below the thumb");
        Screenshot("controls_after_seek.png");
        ClickAt(SeekBarPart(QStyle::SC_ScrollBarAddLine), "1", 3);
        expectAt(expected += 3 * line, "three clicks on the lower arrow");
        ClickAt(SeekBarPart(QStyle::SC_ScrollBarSubLine), "1");
        expectAt(expected -= line, "upper arrow");
        ClickAt(SeekBarPart(QStyle::SC_ScrollBarSubPage), "1");
        expectAt(expected -= 5.0, "trough above the thumb");

        // The wheel scrolls the desktop's lines per notch, down toward the end; with Shift a page.
        const int lines = Gui([] { return QApplication::wheelScrollLines(); });
        const XRect groove = SeekBarPart(QStyle::SC_ScrollBarGroove);
        ClickAt(groove, "5");
        expectAt(expected += lines * line, "wheel down");
        ClickAt(groove, "4", 2);
        expectAt(expected -= 2 * lines * line, "two notches up");
        EXPECT_TRUE(RunXdotool(*session, {"keydown", "shift", "click", "5", "keyup", "shift"}));
        expectAt(expected += 5.0, "Shift and wheel down");

        // A middle click takes the thumb to the pointer, a drag where it is let go; both seek
        // to a thumb value's share of the duration.
        const auto thumbValueOf = [&](double position) { return position / duration * 65535; };
        const XRect quarter{groove.left, groove.top + (groove.bottom - groove.top) / 4, groove.right,
                            groove.top + (groove.bottom - groove.top) / 4 + 1};
        ClickAt(quarter, "2");
        EXPECT_TRUE(WaitForGui([&] { return std::abs(player.currentPosition - expected) > 1.0; }));
        double position = GraphPosition();
        EXPECT_NEAR(position, duration / 4, duration / 20);
        EXPECT_NEAR(thumbValueOf(position), std::round(thumbValueOf(position)), 0.01);
        const XRect thumb = SeekBarPart(QStyle::SC_ScrollBarSlider);
        const int x = (thumb.left + thumb.right) / 2;
        const int from = (thumb.top + thumb.bottom) / 2;
        const int to = groove.top + (groove.bottom - groove.top) * 3 / 4;
        std::vector<std::string> drag{"mousemove", std::to_string(x), std::to_string(from), "mousedown", "1"};
        for (int y = from + 10; y < to; y += 10) drag.insert(drag.end(), {"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.03"});
        drag.insert(drag.end(), {"mousemove", std::to_string(x), std::to_string(to), "sleep", "0.1"});
        ASSERT_TRUE(RunXdotool(*session, drag));
        EXPECT_NEAR(GraphPosition(), position, 1e-9) << "tracking does not seek";
        ASSERT_TRUE(RunXdotool(*session, {"mouseup", "1"}));
        EXPECT_TRUE(WaitForGui([&] { return player.currentPosition > duration / 2; }));
        position = GraphPosition();
        EXPECT_NEAR(position, duration * 3 / 4, duration / 20);
        EXPECT_NEAR(thumbValueOf(position), std::round(thumbValueOf(position)), 0.01);
        EXPECT_TRUE(WaitForGui([&] { return WindowText(player.positionEdit) == PositionTextOf(position); }));

        // Playing again, the thumb dragged to the bottom seeks to the end, and the player ends.
        ClickAt(ControlOnScreen(&player.playButton), "1");
        ASSERT_TRUE(ButtonShows(u"∥"));
        const XRect last = SeekBarPart(QStyle::SC_ScrollBarSlider);
        ASSERT_TRUE(RunXdotool(*session, {"mousemove", std::to_string(x), std::to_string((last.top + last.bottom) / 2),
                                          "mousedown", "1", "mousemove", std::to_string(x), std::to_string(groove.bottom + 40),
                                          "sleep", "0.1", "mouseup", "1"}));
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 5s));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// The real tick handler on a graph that stopped while the player still counts as playing:
// with the stall run out, the tick polls, posts the close and leaves the rest alone.
TEST_F(Controls, TheClosingTickLeavesTheThumbAndThePositionTextAsTheyWere) {
    const std::string path = Make("song.wav", 3.0);
    InProcessPlayer& lumora = Start(path);
    struct Shown {
        std::u16string text;
        int thumb = -1;
        int programThumb = -1;
    };
    const auto shown = [] {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(player.mainWindow, SB_VERT, &info);
        return Shown{WindowText(player.positionEdit), SeekBarWidget()->value(), info.nPos};
    };
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.5; }, 10s));
        Shown before;
        Shown after;
        double stopped = -1.0;
        double polled = 0.0;
        double duration = 0.0;
        ASSERT_TRUE(lumora.OnGuiThread([&] {
            duration = player.duration;
            before = shown();
            player.mediaControl->Pause();
            player.mediaPosition->get_CurrentPosition(&stopped);
            player.lastPosition = stopped;
            player.stallCountdown = 1;
            OnTimer();
            after = shown();
            polled = player.currentPosition;
        }));
        EXPECT_EQ(polled, stopped) << "the tick polled the stopped graph";
        EXPECT_NE(static_cast<int>(polled / duration * 65535), before.thumb) << "a tick that went on would move the thumb";
        EXPECT_EQ(after.text, before.text);
        EXPECT_EQ(after.thumb, before.thumb);
        EXPECT_EQ(after.programThumb, before.programThumb);
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 3s)) << "the close request ends the player";
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// Without video Alt+Enter is taken and does nothing: not on the focused button (which Enter
// would otherwise press), not on the window.
TEST_F(Controls, AltEnterWithoutVideoDoesNothing) {
    const std::string path = Make("song.wav", 3.0);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        ClickAt(ControlOnScreen(&player.playButton), "1", 2);
        ASSERT_TRUE(WaitForGui([] { return Own(player.playButton)->Widget()->hasFocus() && player.isPlaying; }));
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        const std::optional<XRect> outer = client->OuterRect(native);
        const std::u16string shownBefore = Gui([] { return WindowText(player.playButton); });
        ASSERT_TRUE(RunXdotool(*session, {"key", "alt+Return"}));
        std::this_thread::sleep_for(400ms);  // what would happen has happened by now
        EXPECT_TRUE(Gui([] { return player.isPlaying; }));
        EXPECT_EQ(Gui([] { return WindowText(player.playButton); }), shownBefore);
        EXPECT_TRUE(client->OuterRect(native) == outer);
        for (uint32_t window : client->Stacking()) EXPECT_FALSE(client->IsFullScreen(window));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// The home size follows right clicks on the window's own client area (beside the video) and,
// through the message drain, on the video, once each; the window keeps its size.
TEST_F(Controls, RightClicksBesideAndOnTheVideoSwitchTheHomeSize) {
    const std::string path = MakeVideo("clip.mp4", 4.0, 4.0);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        const RECT home = Gui([] { return player.homeRect; });
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        const std::optional<XRect> outer = client->OuterRect(native);
        const XRect video = VideoInClient();
        ASSERT_GE(video.left, 20) << "the narrow video leaves the window's background beside it";
        const XRect beside = OnScreen(XRect{video.left / 2 - 1, video.top + 10, video.left / 2 + 1, video.top + 12});
        ClickAt(beside, "3");
        ASSERT_TRUE(WaitForGui([] { return player.isSmall; }));
        // Twice a third of the 280-pixel width floor (2 × 93) and of the video's 48 rows (2 × 16).
        RECT small = home;
        small.right -= 186;
        small.bottom -= 32;
        std::this_thread::sleep_for(300ms);  // a second toggle from the same click would be here by now
        EXPECT_TRUE(Gui([] { return player.isSmall; }));
        EXPECT_TRUE(Gui([&] { return std::memcmp(&player.homeRect, &small, sizeof small) == 0; }));
        ClickAt(OnScreen(video), "3");
        ASSERT_TRUE(WaitForGui([] { return !player.isSmall; }));
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(Gui([] { return player.isSmall; }));
        EXPECT_TRUE(Gui([&] { return std::memcmp(&player.homeRect, &home, sizeof home) == 0; }));
        EXPECT_TRUE(client->OuterRect(native) == outer) << "the toggle itself resizes nothing";
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// The keys act on the player whichever control has the focus: the button (which would click
// once more on Space) or the information text. Paused, the steps can be checked exactly.
TEST_F(Controls, KeysPauseStepMuteAndQuitWhicheverControlHasTheFocus) {
    const std::string path = Make("long.wav", 12.0, 8000);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        ClickAt(ControlOnScreen(&player.playButton), "1");
        ASSERT_TRUE(ButtonShows(u"＞"));
        ASSERT_TRUE(WaitForGui([] { return Own(player.playButton)->Widget()->hasFocus(); }));
        ASSERT_TRUE(RunXdotool(*session, {"key", "space"}));
        ASSERT_TRUE(ButtonShows(u"∥"));
        std::this_thread::sleep_for(300ms);  // a second toggle from the same press would be here by now
        EXPECT_TRUE(Gui([] { return player.isPlaying; }));
        ASSERT_TRUE(RunXdotool(*session, {"key", "space"}));
        ASSERT_TRUE(ButtonShows(u"＞"));
        ASSERT_TRUE(WaitForGui(PolledTheGraph));

        ClickAt(ControlOnScreen(&player.infoEdit), "1");
        ASSERT_TRUE(WaitForGui([] { return Own(player.infoEdit)->Widget()->hasFocus(); }));
        const double start = GraphPosition();
        ASSERT_TRUE(RunXdotool(*session, {"key", "Right", "Right"}));
        EXPECT_TRUE(WaitForGui([&] { return WindowText(player.positionEdit) == PositionTextOf(start + 10.0); }));
        EXPECT_NEAR(GraphPosition(), start + 10.0, 1e-6);
        ASSERT_TRUE(RunXdotool(*session, {"key", "Left"}));
        EXPECT_TRUE(WaitForGui([&] { return WindowText(player.positionEdit) == PositionTextOf(start + 5.0); }));
        EXPECT_NEAR(GraphPosition(), start + 5.0, 1e-6);

        ASSERT_TRUE(RunXdotool(*session, {"key", "m"}));
        ASSERT_TRUE(WaitForGui([] { return player.isMuted; }));
        EXPECT_TRUE(Gui([] { return Own(player.playButton)->Font() == player.smallFont; }));
        ASSERT_TRUE(RunXdotool(*session, {"key", "m"}));
        ASSERT_TRUE(WaitForGui([] { return !player.isMuted; }));
        EXPECT_TRUE(Gui([] { return Own(player.playButton)->Font() == player.normalFont; }));
        EXPECT_FALSE(Gui([] { return player.isPlaying; })) << "no key did more than its own";

        ASSERT_TRUE(RunXdotool(*session, {"key", "q"}));
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 3s));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// The information text keeps the keys that select and copy: Ctrl+A, Ctrl+C, Ctrl+Insert and
// Shift with the arrows, which the player once took (Shift+Right stepped 5 s) or lost. The
// player's own keys still act with the text focused.
TEST_F(Controls, TheInformationTextSelectsAndCopiesWithItsOwnKeys) {
    const std::string path = scratch.File("song.flac");
    MediaRecipe recipe = AudioRecipe("flac", "flac", "s16", kRate, kChannels, 12.0);
    recipe.tags = {{"title", "Quiet song"}, {"artist", "Someone"}};
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
    InProcessPlayer& lumora = Start(path);
    const std::string clipboard = session->DisplayVariable() + " xclip -o -selection clipboard";
    const auto copied = [&] { return RunShell(scratch, clipboard).out; };
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        ClickAt(ControlOnScreen(&player.playButton), "1");
        ASSERT_TRUE(ButtonShows(u"＞"));
        ASSERT_TRUE(WaitForGui(PolledTheGraph));
        ClickAt(ControlOnScreen(&player.infoEdit), "1");
        ASSERT_TRUE(WaitForGui([] { return Own(player.infoEdit)->Widget()->hasFocus(); }));

        ASSERT_TRUE(RunXdotool(*session, {"key", "ctrl+a", "ctrl+c"}));
        const std::string whole = "AuthorName:Someone\nTitle:Quiet song\nFilePath:" + path;
        EXPECT_TRUE(WaitUntil([&] { return copied() == whole; })) << copied();
        ASSERT_EQ(RunShell(scratch, "printf other | " + session->DisplayVariable() + " xclip -i -selection clipboard").exitCode, 0);
        ASSERT_TRUE(WaitUntil([&] { return copied() == "other"; }));
        ASSERT_TRUE(RunXdotool(*session, {"key", "ctrl+Insert"}));
        EXPECT_TRUE(WaitUntil([&] { return copied() == whole; })) << copied();

        const double position = GraphPosition();
        ASSERT_TRUE(RunXdotool(*session, {"key", "ctrl+Home", "shift+Right", "shift+Right", "shift+Right", "ctrl+c"}));
        EXPECT_TRUE(WaitUntil([&] { return copied() == "Aut"; })) << copied();
        EXPECT_EQ(GraphPosition(), position) << "Shift+Right stepped";
        ASSERT_TRUE(RunXdotool(*session, {"key", "shift+End", "ctrl+c"}));
        EXPECT_TRUE(WaitUntil([&] { return copied() == "AuthorName:Someone"; })) << copied();

        ASSERT_TRUE(RunXdotool(*session, {"key", "m"}));
        EXPECT_TRUE(WaitForGui([] { return player.isMuted; }));
        ASSERT_TRUE(RunXdotool(*session, {"key", "Right"}));
        EXPECT_TRUE(WaitUntil([&] { return std::abs(GraphPosition() - (position + 5.0)) < 1e-6; }));
        ASSERT_TRUE(RunXdotool(*session, {"key", "space"}));
        EXPECT_TRUE(ButtonShows(u"∥"));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

TEST_F(Controls, CtrlWClosesAndWAloneDoesNot) {
    const std::string path = Make("song.wav", 8.0);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 0.3; }, 10s));
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        ASSERT_TRUE(client->Activate(native));
        ASSERT_TRUE(RunXdotool(*session, {"key", "w"}));
        std::this_thread::sleep_for(400ms);
        EXPECT_FALSE(lumora.HasQuit());
        ASSERT_TRUE(RunXdotool(*session, {"key", "ctrl+w"}));
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 3s));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// Each key puts the video on the whole screen from the window and, pressed on the full-screen
// video, reaches the player through the message drain and brings the window back; Escape
// leaves full screen too.
struct FullScreenKeyCase {
    const char* name;
    const char* key;  // as xdotool names it
};

void PrintTo(const FullScreenKeyCase& test, std::ostream* out) { *out << test.name; }

class FullScreenKey : public Controls, public ::testing::WithParamInterface<FullScreenKeyCase> {};

TEST_P(FullScreenKey, SwitchesTheVideoToFullScreenAndBackAndEscapeLeavesIt) {
    const std::string path = MakeVideo("clip.mp4", 8.0, 8.0);
    const std::string key = GetParam().key;
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        ASSERT_TRUE(client->Activate(native));
        ASSERT_TRUE(RunXdotool(*session, {"key", key}));
        EXPECT_TRUE(WaitForGui([] { return FullScreenMode() == OATRUE; }));
        uint32_t full = 0;
        ASSERT_TRUE(WaitUntil([&] { return (full = FullScreenWindow()) != 0; }));
        EXPECT_NE(full, native);
        ASSERT_TRUE(WaitUntil([&] { return client->ActiveWindow() == full; })) << "the keyboard goes to the video";
        Screenshot(std::string("controls_full_screen_") + GetParam().name + ".png", client->Screen());
        ASSERT_TRUE(RunXdotool(*session, {"key", key}));
        EXPECT_TRUE(WaitForGui([] { return FullScreenMode() == OAFALSE; }));
        EXPECT_TRUE(WaitUntil([&] { return FullScreenWindow() == 0; }));
        ASSERT_TRUE(client->Activate(native));
        ASSERT_TRUE(RunXdotool(*session, {"key", key}));
        EXPECT_TRUE(WaitForGui([] { return FullScreenMode() == OATRUE; }));
        ASSERT_TRUE(WaitUntil([&] { return (full = FullScreenWindow()) != 0 && client->ActiveWindow() == full; }));
        ASSERT_TRUE(RunXdotool(*session, {"key", "Escape"}));
        EXPECT_TRUE(WaitForGui([] { return FullScreenMode() == OAFALSE; }));
        EXPECT_TRUE(WaitUntil([&] { return FullScreenWindow() == 0; }));
        EXPECT_TRUE(Gui([] { return player.isPlaying; }));
    });
    EXPECT_EQ(lumora.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, FullScreenKey,
                         ::testing::Values(FullScreenKeyCase{"AltEnter", "alt+Return"}, FullScreenKeyCase{"F", "f"}),
                         [](const ::testing::TestParamInfo<FullScreenKeyCase>& info) { return std::string(info.param.name); });

// Alt+F4 or the window manager's close on the full-screen video is closing the player.
TEST_F(Controls, ClosingTheFullScreenVideoClosesThePlayer) {
    const std::string path = MakeVideo("clip.mp4", 20.0, 20.0);
    InProcessPlayer& lumora = Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        const uint32_t native = Gui([] { return Own(player.mainWindow)->NativeId(); });
        ASSERT_TRUE(client->Activate(native));
        ASSERT_TRUE(RunXdotool(*session, {"key", "alt+Return"}));
        uint32_t full = 0;
        ASSERT_TRUE(WaitUntil([&] { return (full = FullScreenWindow()) != 0; }));
        client->RequestClose(full);
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 5s)) << "the player goes on behind a closed video";
    });
    EXPECT_EQ(lumora.Run(), 0);
}

// Pictures for 18 s and sound at their first and last second, with a gap of 16 s between:
// longer than the stall rule's 15 s, yet audio keeps arriving through it (the gap's steps),
// so the sound waits for its pictures and the player plays to the end.
TEST_F(Controls, AGapInTheSoundLongerThanTheStallTimeIsPlayedThrough) {
    const std::string path = scratch.File("gap.mkv");
    MediaRecipe recipe = AudioRecipe("matroska", "pcm_s16le", "", kRate, kChannels, 2.0);
    recipe.audioGapAfterSeconds = 1.0;
    recipe.audioGapSeconds = 16.0;
    recipe.withVideo = true;
    recipe.videoSeconds = 18.0;
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
    InProcessPlayer& lumora = Start(path);
    Clock::time_point started;
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasAudio && player.currentPosition > 0.0; }, 10s));
        started = Clock::now();
        while (!lumora.HasQuit()) std::this_thread::sleep_for(100ms);
    });
    EXPECT_EQ(lumora.Run(), 0);
    EXPECT_GT(Seconds(Clock::now() - started), 17.0) << "the player took the gap for a stall";
}

// Sound for ten seconds, pictures for forty: the clock runs on after the sound has ended and
// no audio buffer passes the amplifier any more, yet the player plays to the last picture and
// closes with the end of the stream, not 150 ticks after the sound.
TEST_F(Controls, AFilmWhoseSoundEndsFirstPlaysToItsLastPicture) {
    const std::string path = MakeVideo("silent tail.mp4", 10.0, 40.0);
    InProcessPlayer& lumora = Start(path);
    Clock::time_point started;
    double lastPolled = 0.0;
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasAudio && player.currentPosition > 0.0; }, 10s));
        started = Clock::now();
        while (!lumora.HasQuit()) {
            const double polled = Gui([] { return player.currentPosition; });
            if (polled > 0.0) lastPolled = polled;
            std::this_thread::sleep_for(100ms);
        }
    });
    EXPECT_EQ(lumora.Run(), 0);
    const double ran = Seconds(Clock::now() - started);
    EXPECT_GT(ran, 39.0) << "the pictures play on after the sound";
    EXPECT_LT(ran, 41.0) << "and the window closes with the last of them";
    EXPECT_GT(lastPolled, 39.0);
}
