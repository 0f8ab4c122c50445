// The desktop session's bus, where the environment names one.
#pragma once

#include <QDBusConnection>
#include <optional>

// The connected session bus; none when the environment names no bus (libdbus would otherwise
// start one for the display) or it cannot be reached. GUI thread.
std::optional<QDBusConnection> SessionConnection();
