// A test of the player run in this process (InProcessPlayer) on a private X desktop of its
// own, its sound on SDL's disk driver into `capture`, with the reads and waits on its GUI
// thread that the tests drive it by. A fixture that derives from it calls its SetUp first and
// returns when that ended the test (SetUpEnded).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/win32/windows/window_object.h"
#include "tests/support/in_process_player.h"
#include "tests/support/test_media.h"
#include "tests/support/x_session_test.h"

class InProcessPlayerTest : public XSessionTest {
protected:
    void SetUp() override;

    // The player for `lumora path`, which the test then drives and runs.
    InProcessPlayer& Start(const std::string& path);

    // From the driver: a value read on the GUI thread, and a wait for a condition checked there.
    template <class Read>
    auto Gui(Read read) { return run->ReadOnGuiThread(read); }
    template <class Condition>
    bool WaitForGui(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return run->WaitOnGuiThread(condition, timeout);
    }

    // From the driver: the main window's top-level X window.
    uint32_t MainNative();
    // From the driver: a rectangle of the main window's client area on the screen, from where
    // the X server has the window now.
    XRect OnScreen(const XRect& inClient);
    // From the driver: the video's box in the main window's client area, as the layout places
    // it for the client area's present size.
    XRect VideoInClient();
    // From the driver: the graph's own idea of the position.
    double GraphPosition();
    // From the driver: waits until the play button shows `text`.
    bool ButtonShows(const std::u16string& text);
    // After the run: the device played the amplified `reference`, every sample once and in
    // order, with one stretch of silence in it as long as a pause of `seconds` (within 0.15 s).
    void ExpectPlayedWithOnePause(const DecodedAudio& reference, double seconds);
    // Saves what the X server shows in `area` as an image in the build's artifacts.
    void Screenshot(const std::string& name, const XRect& area);

    ScratchDirectory scratch;
    std::string capture;
    std::unique_ptr<InProcessPlayer> run;
};

// The layer's object behind a window of the player.
WindowObject* Own(HWND window);
// The position text for a position below an hour, formatted here on its own: MM:SS.t, cut.
std::u16string PositionTextOf(double seconds);
// GUI thread: a tick has polled the graph since it last moved.
bool PolledTheGraph();
double Seconds(std::chrono::steady_clock::duration span);
