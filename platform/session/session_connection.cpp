/*
 * Decides from two environment variables whether there is a session bus, and only then lets QtDBus
 * connect.
 */
#include "platform/session/session_connection.h"

#include <cstdlib>
#include <filesystem>

namespace {

bool SessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An address set to nothing counts as not set, and the runtime directory is tried.
    if (address != nullptr && address[0] != 0) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // With the error code a failed lookup reads as no bus instead of throwing.
    return runtime != nullptr && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

}  // namespace

std::optional<QDBusConnection> SessionConnection() {
    if (!SessionBusNamed()) return std::nullopt;
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) return std::nullopt;
    return connection;
}
