/*
 * Sums window overlaps by enumerating the desktop, with the running total passed to the callback
 * as a pointer in LPARAM. player.probeRect must be set before measuring. Windows that overlap each
 * other are counted separately, so the total can exceed the probe's own area.
 */
#include "app/cover_measure.h"

#include <algorithm>

#include "app/player_state.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/desktop.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/windows/message_loop.h"

BOOL AddOverlapArea(HWND window, LPARAM coveredArea) {
    RECT rect = {};
    if (!IsWindowVisible(window) || window == player.mainWindow || !GetWindowRect(window, &rect)) return TRUE;
    const RECT& probe = player.probeRect;
    // Negative when the two lie apart. Both extents need testing, since two negative ones would
    // multiply to a positive area.
    const int64_t width = int64_t{std::min(rect.right, probe.right)} - std::max(rect.left, probe.left);
    const int64_t height = int64_t{std::min(rect.bottom, probe.bottom)} - std::max(rect.top, probe.top);
    // Rectangles that only touch add 0; apart, they add nothing.
    if (width >= 0 && height >= 0) *reinterpret_cast<int64_t*>(coveredArea) += width * height;
    return TRUE;
}

int64_t MeasureCover() {
    int64_t coveredArea = 0;
    EnumDesktopWindows(GetThreadDesktop(GetCurrentThreadId()), AddOverlapArea,
                       reinterpret_cast<LPARAM>(&coveredArea));
    return coveredArea;
}

RECT ReadWorkArea() {
    RECT workArea = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    return workArea;
}
