/*
 * Measures the home rectangle against a freshly read work area by size alone, and moves the window
 * and the escape's target together so that both agree on where it rests.
 */
#include "app/full_screen_exit.h"

#include <algorithm>

#include "app/player_state.h"
#include "platform/win32/desktop/geometry.h"

void FitWindowAfterFullScreen() {
    RECT workArea = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const int32_t areaWidth = workArea.right - workArea.left;
    const int32_t areaHeight = workArea.bottom - workArea.top;
    const int32_t homeWidth = player.homeRect.right - player.homeRect.left;
    const int32_t homeHeight = player.homeRect.bottom - player.homeRect.top;
    if (homeWidth <= areaWidth && homeHeight <= areaHeight) return;
    // Each side is cut on its own: a 2000 × 500 home in a 1920 × 1040 work area becomes 1920 ×
    // 500.
    const int32_t width = std::min(homeWidth, areaWidth);
    const int32_t height = std::min(homeHeight, areaHeight);
    // The escape heads for the target from here on, so it must not glide back out.
    player.targetRect = RECT{workArea.left, workArea.top, workArea.left + width, workArea.top + height};
    MoveWindow(player.mainWindow, workArea.left, workArea.top, width, height, TRUE);
}
