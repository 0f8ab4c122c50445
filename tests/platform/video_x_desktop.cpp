/*
 * Starts Xvfb and openbox for the calling process and keeps them in one static Desktop.
 * StartVideoXDesktop reads the display number that the server writes to a pipe, sets DISPLAY,
 * starts openbox, which finds its server that way, and polls the root window until the window
 * manager is up. The display name is stored only after all of this has worked, so it also marks
 * the desktop as running.
 */
#include "tests/platform/video_x_desktop.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kStartLimit{15};

struct Desktop {
    pid_t server = -1;
    pid_t windowManager = -1;
    std::string display;
    ~Desktop() {
        // The window manager goes first, while its server is still there. Pids of -1 must be
        // skipped: kill(-1) would signal every process it may.
        for (pid_t pid : {windowManager, server}) {
            if (pid <= 0) continue;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Desktop& TheDesktop() {
    static Desktop desktop;
    return desktop;
}

// Starts a program with /dev/null for its output; `keep` stays open in it.
pid_t Spawn(std::vector<std::string> command, int keep) {
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The signal is sent only for a parent that dies after this call, so the next line catches one
    // that died between fork and here.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // The pipe is made close-on-exec; clearing the flag lets this one end survive execvp.
    if (keep >= 0) fcntl(keep, F_SETFD, 0);
    execvp(argv[0], argv.data());
    // Not exit, which would run the static destructors copied from the parent, TheDesktop's among
    // them.
    _exit(127);
}

bool ReadDisplayNumber(int descriptor, std::string* number) {
    const auto deadline = Clock::now() + kStartLimit;
    while (Clock::now() < deadline) {
        pollfd wait{descriptor, POLLIN, 0};
        // Short waits keep the deadline in view.
        if (poll(&wait, 1, 100) <= 0) continue;
        char c = 0;
        // End of file means the server has gone, so there is no point in waiting longer.
        if (read(descriptor, &c, 1) != 1) return false;
        if (c == '\n') return !number->empty();
        number->push_back(c);
    }
    return false;
}

// openbox publishes _NET_WORKAREA once it has started; windows mapped before then may be
// left unmanaged.
bool WindowManagerRunning(xcb_connection_t* connection) {
    const char name[] = "_NET_WORKAREA";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* property =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    // Four 32-bit values, 16 bytes, make up one work area.
    const bool set = property != nullptr && xcb_get_property_value_length(property) >= 16;
    std::free(property);
    std::free(atom);
    return set;
}

bool AwaitWindowManager(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool running = false;
    const auto deadline = Clock::now() + kStartLimit;
    while (xcb_connection_has_error(connection) == 0 && !(running = WindowManagerRunning(connection)) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    xcb_disconnect(connection);
    return running;
}

}  // namespace

bool StartVideoXDesktop(std::string* error) {
    Desktop& desktop = TheDesktop();
    if (!desktop.display.empty()) return true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *error = "cannot make a pipe";
        return false;
    }
    desktop.server = Spawn({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, ends[1]);
    // With this end still open here, a server that dies would never show as end of file.
    close(ends[1]);
    std::string number;
    const bool started = desktop.server > 0 && ReadDisplayNumber(ends[0], &number);
    close(ends[0]);
    if (!started) {
        *error = "Xvfb did not start";
        return false;
    }
    const std::string display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    desktop.windowManager = Spawn({"openbox", "--sm-disable"}, -1);
    if (!AwaitWindowManager(display)) {
        *error = "openbox did not start on " + display;
        return false;
    }
    desktop.display = display;
    return true;
}

const std::string& VideoXDisplay() { return TheDesktop().display; }
