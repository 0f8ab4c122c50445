// Where the window opens: the least covered of up to 100 random spots of the work area, sized
// for the video; then the video window set-up, the first move, the start options "-m", "-s"
// and "-t", and full screen when the window is larger than the work area.
#pragma once

#include "platform/win32/base/types.h"

// The outer size of a window whose client area holds the video (at least 280 wide) above
// three rows.
int32_t OuterWidth();
int32_t OuterHeight();

// Draws candidates in the work area into player.probeRect and leaves the best in
// player.targetRect: the first uncovered one, else the least covered, the earliest of equals.
// A dimension the window does not fit starts at the edge of the work area's monitor.
void SearchPlacement(const RECT& workArea);

// The whole placement step of the creation handler; `window` is the main window.
void PlaceWindow(HWND window);
