// Window geometry, system metrics and desktop parameters. Top-level rectangles are outer
// rectangles (window-manager frame included) in screen pixels. Every coordinate and size here
// is in device pixels, as the X server counts them, whatever the desktop's DPI or Qt's
// scale. GUI thread only.
#pragma once

#include "platform/win32/base/types.h"

// Moves and sizes a window. A size change sends WM_SIZE with the client size (low word
// width, high word height) before returning.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Works on foreign top-level windows too.
BOOL GetWindowRect(HWND window, RECT* rect);
// showCmd reports SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED for those states, SW_SHOWNORMAL
// otherwise. `placement->length` must be sizeof(WINDOWPLACEMENT).
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// The active window when it belongs to this thread (the main window, or the video window in
// full screen), else null.
HWND GetActiveWindow();

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
int GetSystemMetrics(int index);

constexpr UINT SPI_GETICONTITLELOGFONT = 0x001F;
constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA fills a RECT with the work area: the part of the primary monitor (RandR's
// primary, else its first) inside the window manager's work area of the current desktop.
// SPI_GETICONTITLELOGFONT fills a LOGFONTW with the desktop's default font (negative height
// in pixels).
BOOL SystemParametersInfoW(UINT action, UINT size, void* value, UINT flags);
