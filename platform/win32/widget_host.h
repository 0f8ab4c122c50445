// Bridges to the Qt objects behind the layer's handles, for the parts of the program that
// draw into the player's windows themselves (the video renderer). GUI thread only.
#pragma once

#include "platform/win32/types.h"

class QWidget;

// The widget behind one of the player's own windows, or null.
QWidget* WidgetOfWindow(HWND window);
