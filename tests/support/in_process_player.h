// The player's own WinMain run inside the test process, on the current DISPLAY, with steps
// that run on the GUI thread at given times after the start. The steps can read the player's
// state and its windows' texts, and drive it. Each test case runs in a process of its own, so
// the player's process-wide state starts fresh.
//
//     InProcessPlayer run({"lumora", path});
//     run.At(500ms, [&] { text = WindowText(player.infoEdit); });
//     EXPECT_EQ(run.Run(), 0);
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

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
    // Runs WinMain until the player quits and returns its exit code.
    int Run();

private:
    std::vector<std::string> arguments;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> steps;
    std::function<void()> closingStep;
};

// The whole text of a window of this process, as UTF-16.
std::u16string WindowText(HWND window);
