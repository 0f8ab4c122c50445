// Bridges to the Qt objects behind the layer's handles, for the parts of the program that
// draw into the player's windows themselves (the video renderer). GUI thread only.
#pragma once

#include "platform/win32/base/types.h"

class QWidget;

// The widget behind one of the player's own windows (for a top-level window its client
// area), or null. The layer owns it; a widget placed inside it is deleted with the window
// unless it is taken out before, at the latest while WM_DESTROY is handled.
QWidget* WidgetOfWindow(HWND window);
