// The vertical scroll bar of a window created with WS_VSCROLL, at its right edge outside the
// client area. The user's requests arrive as WM_VSCROLL; the thumb moves only when the
// program calls SetScrollInfo. GUI thread only.
#pragma once

#include "platform/win32/base/types.h"

constexpr int SB_VERT = 1;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Applies the fields the mask names; the position is kept within the range. Returns the
// resulting position.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);
