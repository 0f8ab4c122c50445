// The player's own WinMain run inside the test process, on the current DISPLAY, with steps
// that run on the GUI thread at given times after the start. The steps can read the player's
// state and its windows' texts, and drive it. Each test case runs in a process of its own, so
// the player's process-wide state starts fresh.
//
//     InProcessPlayer run({"lumora", path});
//     run.At(500ms, [&] { text = WindowText(player.infoEdit); });
//     EXPECT_EQ(run.Run(), 0);
//
// A driver thread can wait for conditions instead: it runs alongside the player, acts on it
// from outside (xdotool), and reads its state through OnGuiThread.
//
//     run.Drive([&] {
//         WaitUntil([&] { bool playing = false; run.OnGuiThread([&] { playing = player.isPlaying; });
//                         return playing; });
//     });
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/win32/base/types.h"
#include "tests/support/wait_until.h"

class InProcessPlayer {
public:
    // `arguments` include the program path, as argv does.
    explicit InProcessPlayer(std::vector<std::string> arguments);

    // Schedules `step` on the GUI thread `delay` after Run starts.
    void At(std::chrono::milliseconds delay, std::function<void()> step);
    // Runs `step` on the GUI thread when the main window is taken off the screen as it is
    // destroyed, while it and its controls still exist (also when it closes before any timed
    // step could run); not run when the window was never shown.
    void WhenClosing(std::function<void()> step);
    // Runs `driver` on a thread of its own from the start of Run. When it returns, the player's
    // main window is closed if it is still there; Run returns once both have ended.
    void Drive(std::function<void()> driver);
    // Runs WinMain until the player quits (and the driver has ended) and returns its exit code.
    int Run();

    // From the driver: runs `probe` on the GUI thread and waits for it to finish. False,
    // without having run it, once the player has quit or when the GUI thread has not taken it
    // within `timeout`; `probe` may then be dropped unrun, never run late.
    bool OnGuiThread(const std::function<void()>& probe,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // From the driver: a value read on the GUI thread (its default once the player has quit).
    template <class Read>
    auto ReadOnGuiThread(Read read) {
        std::decay_t<decltype(read())> value{};
        OnGuiThread([&] { value = read(); });
        return value;
    }
    // From the driver: waits until `condition`, checked on the GUI thread, holds.
    template <class Condition>
    bool WaitOnGuiThread(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return WaitUntil([&] { return ReadOnGuiThread(condition); }, timeout);
    }
    // From the driver: the player's message loop has ended.
    bool HasQuit() const { return quit.load(); }

private:
    std::vector<std::string> arguments;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> steps;
    std::function<void()> closingStep;
    std::function<void()> driver;
    std::atomic<bool> quit{false};
};

// The whole text of a window of this process, as UTF-16.
std::u16string WindowText(HWND window);
