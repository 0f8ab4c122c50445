/*
 * Resolves window handles through WindowTable and hands out the Qt widgets behind them.
 */
#include "platform/win32/windows/widget_host.h"

#include "platform/win32/windows/window_object.h"
#include "platform/win32/windows/window_table.h"

QWidget* WidgetOfWindow(HWND window) {
    WindowObject* target = WindowTable::Instance().Find(window);
    return target != nullptr ? target->ClientWidget() : nullptr;
}

std::vector<QWidget*> OverlayWidgetsOf(HWND window) {
    std::vector<QWidget*> overlays;
    for (HWND child : WindowTable::Instance().ChildrenOf(window)) {
        WindowObject* own = WindowTable::Instance().Find(child);
        // A child handle the table does not resolve is skipped, and so is a child that takes
        // input; the rest keep the order of ChildrenOf.
        if (own != nullptr && !own->TakesInput()) overlays.push_back(own->Widget());
    }
    return overlays;
}
