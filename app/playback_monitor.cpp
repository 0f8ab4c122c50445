#include "app/playback_monitor.h"

#include <algorithm>
#include <cmath>

#include "amplifier/audio_seen.h"
#include "app/clock_text.h"
#include "app/covered_window_escape.h"
#include "app/on_screen_display.h"
#include "app/player_state.h"
#include "app/statistics_overlay.h"
#include "app/queue_controls.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/scroll_bar.h"

bool PollAndCheckStall() {
    if (player.mediaPosition != nullptr) player.mediaPosition->get_CurrentPosition(&player.currentPosition);
    if (!player.isPlaying) return false;
    // A moving position counts as progress for a file with audio only when audio buffers
    // went through the amplifier since the last moving tick, until the sound has ended: the
    // pictures of a film may well outlast it.
    const bool stalled = player.currentPosition == player.lastPosition ||
                         (player.hasAudio && !player.audioEnded && !audioSeen.load(std::memory_order_relaxed));
    if (stalled) return --player.stallCountdown <= 0;
    player.lastPosition = player.currentPosition;
    player.stallCountdown = kStallTicks;
    audioSeen.store(false, std::memory_order_relaxed);
    return false;
}

int ThumbValue(double position, double duration) {
    const double quotient = position / duration;
    // A zero duration gives infinity or NaN, and converting NaN to int is undefined. A normal
    // case: 30 s of 120 s is 0.25, then 16383.75, so 16383.
    if (!std::isfinite(quotient)) return 0;
    return static_cast<int>(std::clamp(quotient * 65535.0, 0.0, 65535.0));
}

LRESULT OnTimer() {
    if (PollAndCheckStall()) {
        EndFile(player.mainWindow);
        return 0;
    }
    player.seekBar.nPos = ThumbValue(player.currentPosition, player.duration);
    SetScrollInfo(player.mainWindow, SB_VERT, &player.seekBar, TRUE);
    BuildPositionText(player.currentPosition, &player.textBuffer);
    SetWindowTextW(player.positionEdit, player.textBuffer.Data());
    EscapeStep();
    TickOnScreenDisplay();
    TickStatistics();
    return 0;
}
