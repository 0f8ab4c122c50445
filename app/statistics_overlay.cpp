/*
 * Shows the playback figures in a child window for as long as player.statistics exists; that
 * pointer is the on/off state. Switching on creates the measuring object and refreshes at once,
 * the timer tick refreshes again when its countdown runs out, and switching off destroys the
 * object, which ends the measuring.
 */
#include "app/statistics_overlay.h"

#include <algorithm>

#include "app/player_state.h"
#include "app/statistics_text.h"
#include "app/volume.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/windows/message_loop.h"

namespace {

// Five refreshes a second from the 100 ms timer.
constexpr int32_t kRefreshTicks = 2;
constexpr UINT_PTR kStatisticsId = 7;

// Below the note's two rows, down to the control row, the rest of the width; above the video.
void Refresh() {
    PlaybackFigures figures;
    player.statistics->Measure(&figures);
    figures.volume = VolumeOfStep(player.volumeStep);
    figures.muted = player.isMuted;
    figures.hasVideo = player.hasVideo;
    figures.videoWidth = player.videoWidth;
    figures.videoHeight = player.videoHeight;
    BuildStatisticsText(figures, &player.textBuffer);
    SetWindowTextW(player.statisticsWindow, player.textBuffer.Data());
    RECT client = {};
    GetClientRect(player.mainWindow, &client);
    // For a row height of 20 and a client area of 640 by 400, the margin is 10, the top 50 and the
    // size 620 by 330. The clamps below keep a very small window from giving a negative size.
    const int32_t margin = player.rowHeight / 2;
    const int32_t top = margin + 2 * player.rowHeight;
    SetWindowPos(player.statisticsWindow, HWND_TOP, margin, top, std::max(client.right - 2 * margin, 0),
                 std::max(client.bottom - player.rowHeight - top, 0), SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace

void CreateStatisticsOverlay(HWND window) {
    // Without WS_VISIBLE the window starts hidden and without a size; the first Refresh gives it
    // both place and visibility.
    player.statisticsWindow = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | SS_LEFT, 0, 0, 0, 0, window,
                                              reinterpret_cast<HMENU>(kStatisticsId), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(player.statisticsWindow, WM_SETFONT, reinterpret_cast<WPARAM>(player.normalFont), 0);
}

void ToggleStatistics() {
    if (player.statisticsWindow == nullptr) return;
    if (player.statistics) {
        EndStatistics();
        ShowWindow(player.statisticsWindow, SW_HIDE);
        return;
    }
    player.statistics = std::make_unique<PlaybackStatistics>(player.graph, player.amplifier);
    player.statisticsTicks = kRefreshTicks;
    Refresh();
}

void TickStatistics() {
    // While the overlay is off the countdown stands still. From 2, the first tick leaves 1 and
    // returns, the second reaches 0 and refreshes.
    if (!player.statistics || --player.statisticsTicks > 0) return;
    player.statisticsTicks = kRefreshTicks;
    Refresh();
}

void EndStatistics() { player.statistics.reset(); }
