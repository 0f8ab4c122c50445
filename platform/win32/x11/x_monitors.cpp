/*
 * Asks RandR for the monitors and turns them into rectangles in root window coordinates. The two
 * other functions only calculate on what they are given: one picks the monitor to use, the other
 * cuts the window manager's work area down to it. Missing data leads to a fallback, not an error.
 */
#include "platform/win32/x11/x_monitors.h"

#include <algorithm>
#include <xcb/randr.h>

#include "platform/win32/x11/x_connection.h"

namespace {

// Monitors came with RandR 1.5; an older server has only outputs and CRTCs.
bool HasMonitorRequests(XConnection& x) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x.Raw(), &xcb_randr_id);
    if (extension == nullptr || extension->present == 0) return false;
    auto version = TakeReply(xcb_randr_query_version_reply, x.Raw(), xcb_randr_query_version(x.Raw(), 1, 5));
    // The minor version counts only within major version 1: 1.4 fails, 1.5 and 2.0 pass.
    return version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5));
}

}  // namespace

std::vector<XMonitor> ReadMonitors(XConnection& x) {
    // Asked on the first call only; the answer serves for the rest of the process.
    static const bool supported = HasMonitorRequests(x);
    std::vector<XMonitor> monitors;
    if (!supported) return monitors;
    // The last argument asks for active monitors only.
    auto reply = TakeReply(xcb_randr_get_monitors_reply, x.Raw(), xcb_randr_get_monitors(x.Raw(), x.Root(), 1));
    if (!reply) return monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& info = *it.data;
        // Right and bottom lie one past the last pixel: a monitor 1920 wide at x 1920 spans 1920
        // to 3840.
        monitors.push_back(XMonitor{RECT{info.x, info.y, info.x + info.width, info.y + info.height}, info.primary != 0});
    }
    return monitors;
}

std::optional<size_t> PrimaryMonitorIndex(const std::vector<XMonitor>& monitors) {
    if (monitors.empty()) return std::nullopt;
    const auto primary =
        std::find_if(monitors.begin(), monitors.end(), [](const XMonitor& monitor) { return monitor.primary; });
    return primary != monitors.end() ? static_cast<size_t>(primary - monitors.begin()) : 0;
}

RECT WorkAreaOnMonitor(const RECT& monitor, const std::optional<RECT>& managerArea) {
    if (!managerArea) return monitor;
    // For a monitor 0,0 to 1920,1080 and a manager area 0,30 to 3840,1080 the common part is 0,30
    // to 1920,1080.
    const RECT common{std::max(monitor.left, managerArea->left), std::max(monitor.top, managerArea->top),
                      std::min(monitor.right, managerArea->right), std::min(monitor.bottom, managerArea->bottom)};
    // The comparison is strict, so areas that merely touch along an edge count as not overlapping.
    return common.left < common.right && common.top < common.bottom ? common : monitor;
}
