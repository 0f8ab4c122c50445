/*
 * Turns a window handle into its client widget by way of the window table.
 */
#include "platform/win32/windows/widget_host.h"

#include "platform/win32/windows/window_object.h"
#include "platform/win32/windows/window_table.h"

QWidget* WidgetOfWindow(HWND window) {
    WindowObject* target = WindowTable::Instance().Find(window);
    return target != nullptr ? target->ClientWidget() : nullptr;
}
