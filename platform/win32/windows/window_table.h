// The player's own windows by handle. GUI thread only; which windows take posted messages
// from other threads is the message queue's business.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/win32/base/types.h"
#include "platform/win32/windows/window_handles.h"

class QWidget;
class WindowObject;

class WindowTable {
public:
    static WindowTable& Instance();

    // A handle that no window has had before.
    HWND NewHandle();
    void Add(std::unique_ptr<WindowObject> window);
    // Gives the window back to the caller, who destroys it.
    std::unique_ptr<WindowObject> Remove(HWND window);

    // Null for a handle that is not (or no longer) one of the player's windows.
    WindowObject* Find(HWND window) const;
    // The window whose own (outermost) widget is `widget`.
    WindowObject* FindByWidget(const QWidget* widget) const;
    // The window whose client widget is `widget`: for a top-level window the area inside
    // its frame and beside its scroll bar, for a child its own widget.
    WindowObject* FindByClientWidget(const QWidget* widget) const;
    // The top-level window whose X window is `nativeId`, or null.
    HWND FindByNativeId(uint32_t nativeId) const;
    // Direct children, in creation order.
    std::vector<HWND> ChildrenOf(HWND parent) const;

private:
    uintptr_t nextHandle = kFirstOwnHandle;
    std::unordered_map<HWND, std::unique_ptr<WindowObject>> windows;
    std::vector<HWND> creationOrder;
};
