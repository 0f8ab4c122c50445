// The real `lumora` program on a test's X desktop: started with its arguments and a sound
// device of the test's choosing, found on the desktop by its process id, waited for.
//
//     auto session = XSession::Start();
//     PlayerProcess player = PlayerProcess::Start(*session, {"/tmp/quiet.flac"}, capture);
//     uint32_t window = player.WaitForWindow(*client);
//     EXPECT_EQ(player.WaitForExit(std::chrono::seconds(20)), 0);
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/x_client.h"
#include "tests/support/x_session.h"

class PlayerProcess {
public:
    // Starts lumora with `arguments` (everything after the program path) on the session's
    // display. With a capture path the sound goes to SDL's disk driver writing that file in
    // real time; without one to the silent dummy driver. `environment` holds NAME=value
    // entries on top, replacing those the player would otherwise get.
    static PlayerProcess Start(const XSession& session, const std::vector<std::string>& arguments,
                               const std::string& capturePath = "", const std::vector<std::string>& environment = {});

    explicit operator bool() const { return static_cast<bool>(child); }
    // The player's main window (managed by the window manager and viewable), or 0 when none
    // appears within the time-out.
    uint32_t WaitForWindow(XClient& client, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The exit code, or -1 when the program still runs after the time-out (it is then left
    // running, and stopped when this object goes).
    int WaitForExit(std::chrono::milliseconds timeout);
    pid_t Pid() const { return pid; }

private:
    ChildProcess child;
    pid_t pid = -1;
};

// The path of the built player.
const char* LumoraBinary();
