// Timers: WM_TIMER to the window every period, at most one pending per timer. GUI thread.
#pragma once

#include "platform/win32/base/types.h"

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);
