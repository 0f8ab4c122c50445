// How much of player.probeRect the other visible top-level windows of the desktop cover.
// Sums are 64-bit: in 32 bits they overflow for windows of a few tens of megapixels.
#pragma once

#include "platform/win32/base/types.h"

// The enumeration callback: adds the area of `window`'s intersection with player.probeRect
// to the int64_t that `coveredArea` points at. Skips windows that are not visible, the main
// window, and windows whose rectangle cannot be read. Always continues.
BOOL AddOverlapArea(HWND window, LPARAM coveredArea);

// One measurement over the whole desktop.
int64_t MeasureCover();

// The work area of the current desktop.
RECT ReadWorkArea();
