// A private X desktop for one test process: its own Xvfb on a free display (found with
// -displayfd) and, unless asked otherwise, openbox as its window manager. Tests on different
// sessions run in parallel without seeing each other. Both programs are stopped by their
// process ids when the session goes (and die with the test process if it crashes).
//
//     auto session = XSession::Start();
//     ASSERT_TRUE(session) << XSession::LastError();
//     session->UseAsDefaultDisplay();   // before the first window-system call
#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"

struct XSessionOptions {
    int width = 1280;
    int height = 1024;
    bool windowManager = true;
};

class XSession {
public:
    // Starts the server and the window manager and waits until the manager has published
    // its work area. Null on failure, with the reason in LastError().
    static std::unique_ptr<XSession> Start(const XSessionOptions& options = {});
    static const std::string& LastError();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const { return display; }
    // Sets DISPLAY for this process (and the programs it starts).
    void UseAsDefaultDisplay() const;
    // DISPLAY=:N, for ChildOptions::environment.
    std::string DisplayVariable() const { return "DISPLAY=" + display; }
    bool HasWindowManager() const { return static_cast<bool>(windowManager); }

private:
    XSession() = default;

    std::string display;
    ChildProcess server;
    ChildProcess windowManager;
};
