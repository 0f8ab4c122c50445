// Requests of the desktop's media controls, each through the handler of the window's own
// control: play and pause as the button, mute as its right click, full screen as Alt+Enter,
// seeks as the line steps (to the exact target, not through the thumb's steps), Next and
// Previous as `>` and `<`; a stop pauses at the start, and a file to open plays at once.
#pragma once

#include "platform/win32/base/types.h"

// WM_MEDIACOMMAND: wParam the command, lParam microseconds for the seeks.
LRESULT OnMediaCommand(WPARAM command, LPARAM microseconds);
