// The monitors of the X screen (RandR 1.5) and the work area on the primary one: a desktop
// puts new windows on its primary monitor, and the window manager's work area
// (_NET_WORKAREA) spans every monitor, so the player's work area is where the two meet.
// GUI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/com/rect.h"

class XConnection;

struct XMonitor {
    RECT rect{};
    bool primary = false;
};

// The monitors in the server's order; empty when the server has no RandR 1.5.
std::vector<XMonitor> ReadMonitors(XConnection& x);

// The primary monitor's place in the list, else the first's; none for an empty list.
std::optional<size_t> PrimaryMonitorIndex(const std::vector<XMonitor>& monitors);

// The part of `monitor` inside the window manager's work area; the whole monitor when the
// manager gives none or when the two do not overlap.
RECT WorkAreaOnMonitor(const RECT& monitor, const std::optional<RECT>& managerArea);
