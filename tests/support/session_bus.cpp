/*
 * Runs dbus-daemon in the foreground as a child process and takes the appearance of its socket
 * file as the sign that it listens.
 */
#include "tests/support/session_bus.h"

#include <filesystem>

#include "tests/support/wait_until.h"

std::unique_ptr<SessionBus> SessionBus::Start(const std::string& directory) {
    const std::string socket = directory + "/session_bus";
    std::unique_ptr<SessionBus> bus(new SessionBus);
    bus->address = "unix:path=" + socket;
    bus->daemon = ChildProcess::Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus->address});
    if (!bus->daemon) return nullptr;
    // Returning null here also destroys `bus`.
    if (!WaitUntil([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(10))) return nullptr;
    return bus;
}
