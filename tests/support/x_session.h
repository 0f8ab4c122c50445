// A private X desktop for one test process: its own Xvfb on a free display (found with
// -displayfd) and, unless asked otherwise, openbox as its window manager. Tests on different
// sessions run in parallel without seeing each other. Both programs are stopped by their
// process ids when the session goes (and die with the test process if it crashes).
//
// With LUMORA_TEST_DISPLAY set (for instance to ":0"), the session is that existing desktop
// instead, with whatever window manager runs there, and nothing is started or stopped; the
// screen size of the options does not apply, and a session without a window manager cannot
// be had, nor can the resources and monitors of the options be set. Tests on one shared
// desktop see each other: run them one at a time.
//
//     auto session = XSession::Start();
//     ASSERT_TRUE(session) << XSession::LastError();
//     session->UseAsDefaultDisplay();   // before the first window-system call
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

struct XSessionOptions {
    int width = 1280;
    int height = 1024;
    bool windowManager = true;
    // Xft.dpi in the server's resources, as a high-DPI desktop sets it; 0 leaves it unset.
    int dpi = 0;
    // Monitors added with `xrandr --setmonitor` before the window manager starts, each as
    // "NAME W/MMxH/MM+X+Y" (a leading * makes it the primary). Xvfb keeps its own monitor of
    // the whole screen beside them.
    std::vector<std::string> monitors;
};

class XSession {
public:
    // Starts the server and the window manager and waits until the manager has published
    // its work area. Null on failure, with the reason in LastError().
    static std::unique_ptr<XSession> Start(const XSessionOptions& options = {});
    static const std::string& LastError();
    // Whether sessions are the existing desktop named by LUMORA_TEST_DISPLAY.
    static bool UsesExistingDisplay();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const { return display; }
    // Sets DISPLAY for this process (and the programs it starts).
    void UseAsDefaultDisplay() const;
    // DISPLAY=:N, for ChildOptions::environment.
    std::string DisplayVariable() const { return "DISPLAY=" + display; }
    // Kills the X server at once, as when a session ends under its programs. Not on an
    // existing display.
    void KillServer() { server.Kill(); }

private:
    XSession() = default;

    std::string display;
    ChildProcess server;
    ChildProcess windowManager;
};
