// Qt's drag and drop events as the drops of the windows that accept files.
#pragma once

#include "platform/win32/base/types.h"

// The window's widget takes drops from now on (or no longer); the first call installs the
// event filter that turns drags over such a window into accepted or refused ones and a drop
// into WM_DROPFILES. GUI thread.
void SetDropTarget(HWND window, bool accept);
