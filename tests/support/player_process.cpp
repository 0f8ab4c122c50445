/*
 * Launches the built player with an environment that picks its display and sound driver, and keeps
 * its process id, by which its window is later found.
 */
#include "tests/support/player_process.h"

#include "tests/support/wait_until.h"

PlayerProcess PlayerProcess::Start(const XSession& session, const std::vector<std::string>& arguments,
                                   const std::string& capturePath, const std::vector<std::string>& environment) {
    std::vector<std::string> command = {LumoraBinary()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildOptions options;
    options.environment = {session.DisplayVariable(), "QT_QPA_PLATFORM=xcb"};
    if (capturePath.empty()) {
        options.environment.push_back("SDL_AUDIODRIVER=dummy");
    } else {
        options.environment.push_back("SDL_AUDIODRIVER=disk");
        options.environment.push_back("SDL_DISKAUDIOFILE=" + capturePath);
    }
    // The caller's entries go last, behind the defaults they are meant to replace.
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    PlayerProcess player;
    player.child = ChildProcess::Start(command, options);
    player.pid = player.child.Pid();
    return player;
}

uint32_t PlayerProcess::WaitForWindow(XClient& client, std::chrono::milliseconds timeout) {
    uint32_t window = 0;
    WaitUntil(
        [&] {
            window = client.FindByPid(pid);
            return window != 0 && client.IsViewable(window);
        },
        timeout);
    // The window is checked once more instead of trusting the last poll, so one that vanished or
    // was hidden in the meantime gives 0 and not a stale id.
    return window != 0 && client.IsViewable(window) ? window : 0;
}

int PlayerProcess::WaitForExit(std::chrono::milliseconds timeout) { return child.Wait(timeout); }

const char* LumoraBinary() { return LUMORA_BINARY; }
