#include "app/work_area_change.h"

#include <algorithm>
#include <cstdint>

#include "app/cover_measure.h"
#include "app/player_state.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/geometry.h"

namespace {

int64_t Area(const RECT& rect) {
    return std::max<int64_t>(int64_t{rect.right} - rect.left, 0) * std::max<int64_t>(int64_t{rect.bottom} - rect.top, 0);
}

RECT Intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsShownNormally() {
    if (!IsWindowVisible(player.mainWindow)) return false;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(player.mainWindow, &placement)) return false;
    return placement.showCmd != SW_SHOWMINIMIZED && placement.showCmd != SW_SHOWMAXIMIZED;
}

// The nearest start of a span of `size` inside [areaStart, areaEnd), size at most the area's.
int32_t Inside(int32_t start, int32_t size, int32_t areaStart, int32_t areaEnd) {
    return std::max(areaStart, std::min(start, areaEnd - size));
}

}  // namespace

void KeepWindowInWorkArea() {
    if (player.mainWindow == nullptr || !IsShownNormally()) return;
    RECT window = {};
    if (!GetWindowRect(player.mainWindow, &window)) return;
    const RECT area = ReadWorkArea();
    if (2 * Area(Intersection(window, area)) >= Area(window)) return;
    const int32_t width = std::min(window.right - window.left, area.right - area.left);
    const int32_t height = std::min(window.bottom - window.top, area.bottom - area.top);
    const int32_t left = Inside(window.left, width, area.left, area.right);
    const int32_t top = Inside(window.top, height, area.top, area.bottom);
    // The escape heads for the target from here on, so it must not glide back out.
    player.targetRect = RECT{left, top, left + width, top + height};
    MoveWindow(player.mainWindow, left, top, width, height, TRUE);
}
