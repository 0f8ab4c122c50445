/*
 * Builds the desktop a test runs on, or takes the one that LUMORA_TEST_DISPLAY names. Start
 * launches the X server, learns its display number through a pipe, sets resources and monitors,
 * then launches the window manager and waits in two stages until it handles windows. The order
 * matters: each step needs the display that the step before made ready. A step that fails leaves
 * its reason in one text shared by the whole process and returns null, and the half-built session
 * stops its children as it goes out of scope.
 */
#include "tests/support/x_session.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include "tests/support/wait_until.h"
#include "tests/support/x_client.h"

namespace {

using Clock = std::chrono::steady_clock;
// Limits each wait on its own: the display number and the work area may take 15 s each.
constexpr std::chrono::seconds kStartTimeout{15};
constexpr char kExistingDisplayVariable[] = "LUMORA_TEST_DISPLAY";

// A later failure overwrites the text and a success leaves it alone, so it means something only
// after Start has returned null.
std::string& ErrorText() {
    static std::string text;
    return text;
}

std::unique_ptr<XSession> Fail(const std::string& reason) {
    ErrorText() = reason;
    return nullptr;
}

// Reads the display number that Xvfb writes to its -displayfd pipe.
bool ReadDisplayNumber(int descriptor, std::string* number) {
    const auto deadline = Clock::now() + kStartTimeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd wait{descriptor, POLLIN, 0};
        // A timeout or a signal brings the loop back to the deadline test.
        if (poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
        char c = 0;
        // End of file means that Xvfb went away before it wrote the whole line.
        if (read(descriptor, &c, 1) != 1) return false;
        if (c == '\n') return !number->empty();
        number->push_back(c);
    }
}

bool HasWorkArea(xcb_ewmh_connection_t* ewmh) {
    xcb_ewmh_get_workarea_reply_t area{};
    xcb_generic_error_t* error = nullptr;
    const bool present = xcb_ewmh_get_workarea_reply(ewmh, xcb_ewmh_get_workarea(ewmh, 0), &area, &error) != 0;
    std::free(error);
    // A property that is present but empty still counts as not published.
    const bool listed = present && area.workarea_len > 0;
    if (present) xcb_ewmh_get_workarea_reply_wipe(&area);
    return listed;
}

// openbox publishes _NET_WORKAREA a little after it starts managing the screen.
bool AwaitWorkArea(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool ready = false;
    // xcb_connect never returns null: a failed connection is an object in an error state, which
    // still has to be disconnected.
    if (xcb_connection_has_error(connection) == 0) {
        xcb_ewmh_connection_t ewmh{};
        xcb_generic_error_t* error = nullptr;
        if (xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), &error) != 0) {
            const auto deadline = Clock::now() + kStartTimeout;
            while (!(ready = HasWorkArea(&ewmh)) && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            xcb_ewmh_connection_wipe(&ewmh);
        }
        std::free(error);
    }
    xcb_disconnect(connection);
    return ready;
}

// openbox drops map requests that arrive while it finishes starting, after it has published
// its work area: the session is ready once a window of its own has been managed.
bool AwaitManagedWindows(const std::string& display) {
    const std::unique_ptr<XClient> client = XClient::Connect(display);
    if (!client) return false;
    const uint32_t probe = client->CreateWindow(XRect{0, 0, 10, 10}, "session probe");
    if (probe == 0) return false;
    // The probe must be gone from the stacking list too, or a test's first look at the desktop
    // could find it.
    client->Destroy(probe);
    return WaitUntil([&] {
        const std::vector<uint32_t> stacking = client->Stacking();
        return std::find(stacking.begin(), stacking.end(), probe) == stacking.end();
    });
}

// The desktop's resources and monitors, set as a user's session would set them.
bool ConfigureDesktop(const std::string& display, const XSessionOptions& options) {
    ChildOptions tools;
    tools.environment = {"DISPLAY=" + display};
    if (options.dpi > 0 &&
        RunCommand({"sh", "-c", "echo 'Xft.dpi: " + std::to_string(options.dpi) + "' | xrdb -merge"}, tools) != 0) {
        return false;
    }
    for (const std::string& monitor : options.monitors) {
        // "*LEFT 640/170x1024/270+0+0" splits at its first space into the name "*LEFT" and the
        // geometry after it; an entry with no space fails.
        const size_t space = monitor.find(' ');
        if (space == std::string::npos) return false;
        const std::string name = monitor.substr(0, space);
        const std::string geometry = monitor.substr(space + 1);
        if (RunCommand({"xrandr", "--setmonitor", name, geometry, "none"}, tools) != 0) return false;
    }
    return true;
}

}  // namespace

const std::string& XSession::LastError() { return ErrorText(); }

bool XSession::UsesExistingDisplay() {
    // An empty variable counts as unset.
    const char* display = std::getenv(kExistingDisplayVariable);
    return display != nullptr && display[0] != '\0';
}

std::unique_ptr<XSession> XSession::Start(const XSessionOptions& options) {
    if (UsesExistingDisplay()) {
        if (!options.windowManager)
            return Fail("a desktop without a window manager needs Xvfb: unset LUMORA_TEST_DISPLAY");
        if (options.dpi > 0 || !options.monitors.empty())
            return Fail("a desktop with its own DPI or monitors needs Xvfb: unset LUMORA_TEST_DISPLAY");
        std::unique_ptr<XSession> session(new XSession());
        session->display = std::getenv(kExistingDisplayVariable);
        if (!XClient::Connect(session->display)) return Fail("cannot connect to " + session->display);
        return session;
    }
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of other children; Xvfb gets the write end through
    // inheritedDescriptor.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return Fail("cannot make a pipe for -displayfd");
    std::unique_ptr<XSession> session(new XSession());
    ChildOptions serverOptions;
    serverOptions.inheritedDescriptor = pipeEnds[1];
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // Without -noreset the server would reset when its last client leaves, and the resources set
    // by xrdb would be lost before openbox starts.
    session->server = ChildProcess::Start(
        {"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        serverOptions);
    // With this copy closed, the read end sees end of file at once if Xvfb dies, instead of
    // waiting out the 15 s.
    close(pipeEnds[1]);
    std::string number;
    const bool started = session->server && ReadDisplayNumber(pipeEnds[0], &number);
    close(pipeEnds[0]);
    if (!started) return Fail("Xvfb did not start (is the xvfb package installed?)");
    session->display = ":" + number;
    if (!ConfigureDesktop(session->display, options)) {
        return Fail("cannot set the DPI or the monitors of " + session->display + " (is x11-xserver-utils installed?)");
    }
    if (!options.windowManager) return session;
    ChildOptions managerOptions;
    managerOptions.environment = {session->DisplayVariable()};
    session->windowManager = ChildProcess::Start({"openbox", "--sm-disable"}, managerOptions);
    if (!session->windowManager || !AwaitWorkArea(session->display)) {
        return Fail("openbox did not publish a work area on " + session->display);
    }
    if (!AwaitManagedWindows(session->display)) return Fail("openbox does not manage windows on " + session->display);
    return session;
}

XSession::~XSession() {
    // The manager goes first, while its display still exists.
    windowManager.Stop();
    server.Stop();
}

void XSession::UseAsDefaultDisplay() const { setenv("DISPLAY", display.c_str(), 1); }
