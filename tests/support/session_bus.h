// A private D-Bus session bus for one test: its own dbus-daemon listening on a socket in a
// scratch directory, stopped by its process id when the object goes.
//
//     auto bus = SessionBus::Start(scratch.Path());
//     setenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().c_str(), 1);
#pragma once

#include <memory>
#include <string>

#include "tests/support/child_process.h"

class SessionBus {
public:
    // Starts the daemon with its socket in `directory` and waits until it listens; null when
    // it does not.
    static std::unique_ptr<SessionBus> Start(const std::string& directory);

    // For DBUS_SESSION_BUS_ADDRESS.
    const std::string& Address() const { return address; }

private:
    SessionBus() = default;

    std::string address;
    ChildProcess daemon;
};
