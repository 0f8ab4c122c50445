/*
 * Owns the player's windows in a map by handle and keeps a second list of the handles in the order
 * they were added. Add and Remove change both together; ChildrenOf depends on this, as it looks up
 * each listed handle with at(), which throws for one missing from the map. Handles come from a
 * counter that only goes up, so a stale one finds nothing instead of a newer window.
 */
#include "platform/win32/windows/window_table.h"

#include <algorithm>

#include "platform/win32/windows/window_object.h"

// Never destroyed: windows left at exit (when the X server went away, say) must not hide
// their widgets while the process ends.
WindowTable& WindowTable::Instance() {
    static auto* instance = new WindowTable;
    return *instance;
}

HWND WindowTable::NewHandle() { return reinterpret_cast<HWND>(nextHandle++); }

void WindowTable::Add(std::unique_ptr<WindowObject> window) {
    // Read before the move below, which leaves `window` null.
    const HWND handle = window->Handle();
    creationOrder.push_back(handle);
    windows[handle] = std::move(window);
}

std::unique_ptr<WindowObject> WindowTable::Remove(HWND window) {
    auto it = windows.find(window);
    if (it == windows.end()) return nullptr;
    // Out of the table before the caller destroys it, so a lookup made during its destruction no
    // longer finds it.
    std::unique_ptr<WindowObject> removed = std::move(it->second);
    windows.erase(it);
    creationOrder.erase(std::find(creationOrder.begin(), creationOrder.end(), window));
    return removed;
}

WindowObject* WindowTable::Find(HWND window) const {
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

WindowObject* WindowTable::FindByWidget(const QWidget* widget) const {
    for (const auto& entry : windows) {
        if (entry.second->Widget() == widget) return entry.second.get();
    }
    return nullptr;
}

WindowObject* WindowTable::FindByClientWidget(const QWidget* widget) const {
    for (const auto& entry : windows) {
        if (entry.second->ClientWidget() == widget) return entry.second.get();
    }
    return nullptr;
}

HWND WindowTable::FindByNativeId(uint32_t nativeId) const {
    // Child windows report 0, so a search for 0 would otherwise return one of them.
    if (nativeId == 0) return nullptr;
    for (const auto& entry : windows) {
        if (entry.second->NativeId() == nativeId) return entry.first;
    }
    return nullptr;
}

std::vector<HWND> WindowTable::ChildrenOf(HWND parent) const {
    std::vector<HWND> children;
    for (HWND handle : creationOrder) {
        if (windows.at(handle)->Parent() == parent) children.push_back(handle);
    }
    return children;
}
