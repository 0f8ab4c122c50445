/*
 * Answers monitor queries from the list that the active desktop backend returns, asked for anew on
 * each valid call. A rectangle is matched with the entry it overlaps most, and the handle given
 * back encodes that entry's place, which the information query turns into an index again. Nothing
 * is remembered between calls, so both functions must see the same list order for a handle to mean
 * the same monitor.
 */
#include "platform/win32/desktop/monitors.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/win32/desktop/desktop_routing.h"

namespace {

// Both extents must be positive before they are multiplied, since two gaps would give a positive
// product. {0,0,100,100} and {60,50,200,200} share 40 by 50, so 2000; rectangles that only touch
// share 0.
int64_t SharedArea(const RECT& a, const RECT& b) {
    const int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

bool IsPrimary(const MONITORINFO& monitor) { return (monitor.dwFlags & MONITORINFOF_PRIMARY) != 0; }

// A handle is the monitor's place in the desktop's list, counted from 1.
HMONITOR HandleOf(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(index + 1)); }

}  // namespace

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (rect == nullptr) return nullptr;
    const std::vector<MONITORINFO> monitors = ActiveDesktop().Monitors();
    int64_t bestArea = 0;
    HMONITOR best = nullptr;
    HMONITOR primary = nullptr;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t area = SharedArea(*rect, monitors[i].rcMonitor);
        if (IsPrimary(monitors[i])) primary = HandleOf(i);
        // The test for a positive area keeps an untouched primary from winning a tie at zero; best
        // then stays null and the flag decides.
        if (area > bestArea || (area == bestArea && area > 0 && IsPrimary(monitors[i]))) {
            bestArea = area;
            best = HandleOf(i);
        }
    }
    if (best != nullptr) return best;
    return (flags & MONITOR_DEFAULTTOPRIMARY) != 0 ? primary : nullptr;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    if (monitor == nullptr || info == nullptr || info->cbSize != sizeof(MONITORINFO)) return FALSE;
    const std::vector<MONITORINFO> monitors = ActiveDesktop().Monitors();
    // Handle 1 becomes index 0. The bounds check below rejects a handle whose place has gone since
    // monitors were removed.
    const auto index = reinterpret_cast<uintptr_t>(monitor) - 1;
    if (index >= monitors.size()) return FALSE;
    *info = monitors[index];
    return TRUE;
}
