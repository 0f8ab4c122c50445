// The desktop's top-level windows, the player's own and foreign ones.
#pragma once

#include "platform/win32/base/types.h"

HDESK GetThreadDesktop(DWORD threadId);
// Calls `callback` for every top-level window of the desktop, bottom to top, until it
// returns FALSE. Where the desktop has no background window of its own, one that covers the
// whole screen is reported first. GUI thread.
BOOL EnumDesktopWindows(HDESK desktop, WNDENUMPROC callback, LPARAM context);
