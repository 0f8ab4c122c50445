// The timer tick: poll the position, apply the stall rule, move the seek bar's thumb, show
// the position text, run the covered-window escape, then count down the on-screen note.
#pragma once

#include <cstdint>

#include "platform/win32/base/types.h"

constexpr int32_t kStallTicks = 150;

// Polls player.mediaPosition into player.currentPosition and applies the stall rule (only
// while playing). True when the stall has run out: the caller then closes the window and
// skips the rest of the tick.
bool PollAndCheckStall();

// The seek bar position for a playing position: trunc(position / duration × 65535), clamped
// to 0..65535 before truncation, and 0 when the quotient is not finite.
int ThumbValue(double position, double duration);

// WM_TIMER.
LRESULT OnTimer();
