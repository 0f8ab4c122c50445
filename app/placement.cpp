#include "app/placement.h"

#include <algorithm>
#include <cstdint>

#include "app/cover_measure.h"
#include "app/player_state.h"
#include "app/queue_arguments.h"
#include "platform/crt/random.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/desktop/monitors.h"
#include "platform/win32/windows/message_loop.h"

namespace {

constexpr int32_t kMinimumVideoWidth = 280;
constexpr int kCandidates = 100;

// The monitor's edge when the window does not fit (screen 0 where that monitor starts there);
// the area's own edge when it fits exactly (the random range is empty there); otherwise a
// random spot that keeps the far edge inside.
int32_t DrawEdge(int32_t areaStart, int32_t areaSize, int32_t windowSize, int32_t monitorStart) {
    if (windowSize > areaSize) return monitorStart;
    if (windowSize == areaSize) return areaStart;
    return areaStart + crt::rand() % (areaSize - windowSize);
}

// The bounds of the monitor that holds the work area: on a desktop of several monitors a
// window larger than the work area starts at its monitor's edge, not on the next monitor.
RECT MonitorOf(const RECT& workArea) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&workArea, MONITOR_DEFAULTTOPRIMARY), &monitor)) return RECT{};
    return monitor.rcMonitor;
}

void SetUpVideoWindow(HWND window) {
    player.graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&player.videoWindow));
    // The interface may be held without a picture; hasVideo then stays false and nothing is
    // attached.
    if (player.videoWidth <= 0 || player.videoWindow == nullptr) return;
    player.hasVideo = true;
    const auto owner = reinterpret_cast<OAHWND>(window);
    player.videoWindow->put_Owner(owner);
    // Passes mouse and keyboard messages from the video window to the main window, so keys work
    // over the picture.
    player.videoWindow->put_MessageDrain(owner);
    player.videoWindow->put_WindowStyle(static_cast<LONG>(WS_CHILD | WS_CLIPSIBLINGS));
    // Keeps the picture hidden until PlaceWindow calls put_Visible.
    player.videoWindow->put_AutoShow(OAFALSE);
}

void MoveTo(HWND window, const RECT& rect) {
    MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void ApplyMute() {
    player.isMuted = true;
    SendMessageW(player.playButton, WM_SETFONT, reinterpret_cast<WPARAM>(player.smallFont), 0);
    // The unit is a hundredth of a decibel, and −10000 is DirectShow's silence.
    if (player.basicAudio != nullptr) player.basicAudio->put_Volume(-10000);
}

// Acts on the first "-s" only: each shrink takes a fixed third of the width off both sides,
// so a second one would turn the rectangle inside out.
void ApplySmall(HWND window, const RECT& workArea) {
    if (player.isSmall) return;
    player.isSmall = true;
    RECT& home = player.homeRect;
    const int32_t w = std::max(player.videoWidth, kMinimumVideoWidth);
    // For a 640 × 480 video the left and right edges each move in by 213 and the top and bottom by
    // 160.
    home.left += w / 3;
    home.right -= w / 3;
    home.top += player.videoHeight / 3;
    home.bottom -= player.videoHeight / 3;
    if (home.right > workArea.right) {
        // Both edges shift by the same amount, so the size is kept.
        const int32_t excess = home.right - workArea.right;
        home.left -= excess;
        home.right -= excess;
    }
    if (home.bottom > workArea.bottom) {
        const int32_t excess = home.bottom - workArea.bottom;
        home.top -= excess;
        home.bottom -= excess;
    }
    MoveTo(window, home);
    // Without this the escape would still head for the larger rectangle.
    player.targetRect = home;
    player.probeRect = home;
}

// Entries 1 to the one before the media path: an option has at least two characters, the
// first '-'.
void ApplyStartOptions(HWND window, const RECT& workArea) {
    const int32_t last = LastStartOption(player.argList);
    for (int32_t i = 1; i <= last; ++i) {
        const WideText& argument = player.argList[i];
        if (argument.Count() - 1 < 2 || argument.Data()[0] != u'-') continue;
        switch (argument.Data()[1]) {
            case u'm':
                ApplyMute();
                break;
            case u's':
                ApplySmall(window, workArea);
                break;
            case u't':
                ++i;
                SetWindowTextW(window, player.argList[i].Data());
                break;
            default:
                break;
        }
    }
}

}  // namespace

int32_t OuterWidth() {
    // The seek bar is the window's own vertical scroll bar, so its width is added outside the
    // client area.
    return std::max(player.videoWidth, kMinimumVideoWidth) + GetSystemMetrics(SM_CXVSCROLL) +
           2 * GetSystemMetrics(SM_CXFRAME);
}

int32_t OuterHeight() {
    // The three rows are those ComputeLayout sets aside below the video; the two must change
    // together.
    return player.videoHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME) +
           3 * player.rowHeight;
}

void SearchPlacement(const RECT& workArea) {
    const int32_t width = OuterWidth();
    const int32_t height = OuterHeight();
    const RECT monitor = MonitorOf(workArea);
    int64_t bestCoverage = INT64_MAX;
    for (int tries = 0; tries < kCandidates && bestCoverage > 0; ++tries) {
        const int32_t x = DrawEdge(workArea.left, workArea.right - workArea.left, width, monitor.left);
        const int32_t y = DrawEdge(workArea.top, workArea.bottom - workArea.top, height, monitor.top);
        player.probeRect = {x, y, x + width, y + height};
        const int64_t coveredArea = MeasureCover();
        // An equal coverage keeps the earlier candidate.
        if (coveredArea < bestCoverage) {
            player.targetRect = player.probeRect;
            bestCoverage = coveredArea;
        }
    }
}

void PlaceWindow(HWND window) {
    const RECT workArea = ReadWorkArea();
    SearchPlacement(workArea);
    SetUpVideoWindow(window);
    // The move sends WM_SIZE before it returns, and LayoutWindow then reads hasVideo and
    // videoWindow, so the video must be set up first.
    MoveTo(window, player.targetRect);
    player.homeRect = player.targetRect;
    ApplyStartOptions(window, workArea);
    if (player.videoWindow == nullptr) return;
    if (player.hasVideo) player.videoWindow->put_Visible(OATRUE);
    const RECT& home = player.homeRect;
    // Tested after the start options, so a window that "-s" has made small enough does not open in
    // full screen.
    if (home.right - home.left > workArea.right - workArea.left || home.bottom - home.top > workArea.bottom - workArea.top) {
        player.videoWindow->put_FullScreenMode(OATRUE);
    }
}
