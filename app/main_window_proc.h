// The window procedure of class "CWindow": a dispatcher with one handler per message.
#pragma once

#include "platform/win32/base/types.h"

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
