// Requests of the desktop's media controls, each through the handler of the window's own
// control: play and pause as the button, full screen as Alt+Enter, seeks as the line steps
// (to the exact target, not through the thumb's steps), a volume as the nearest step of the
// volume keys, Next and Previous as `>` and `<`; a stop pauses at the start, and a file to
// open plays at once.
#pragma once

#include "platform/win32/base/types.h"

// WM_MEDIACOMMAND: wParam the command, lParam microseconds for the seeks and hundredths of a
// decibel for the volume.
LRESULT OnMediaCommand(WPARAM command, LPARAM parameter);
