// Bridges to the Qt objects behind the layer's handles, for the parts of the program that
// draw into the player's windows themselves (the video renderer). GUI thread only.
#pragma once

#include <vector>

#include "platform/win32/base/types.h"

class QWidget;

// The widget behind one of the player's own windows (for a top-level window its client
// area), or null. The layer owns it; a widget placed inside it is deleted with the window
// unless it is taken out before, at the latest while WM_DESTROY is handled.
QWidget* WidgetOfWindow(HWND window);
// The widgets of the window's child windows that take no input and only show something over
// their siblings (STATIC controls), in creation order. The layer owns them as above; whoever
// puts one elsewhere for a while puts it back before the window goes.
std::vector<QWidget*> OverlayWidgetsOf(HWND window);
