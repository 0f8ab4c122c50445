/*
 * Answers window-system calls from a plain list of rectangles and random draws from a queue. While
 * an instance lives, both global hooks lead to it, so the code under test needs no changes;
 * counters and recorded moves show the tests what it asked for.
 */
#include "tests/app/scripted_desktop.h"

#include <gtest/gtest.h>

#include "platform/crt/random.h"
#include "platform/win32/desktop/geometry.h"

ScriptedDesktop::ScriptedDesktop() {
    SetDesktopBackendForTesting(this);
    // The hook holds `this`, so it must be removed before the object goes, as the destructor does.
    crt::SetDrawSourceForTesting([this] { return NextDraw(); });
}

ScriptedDesktop::~ScriptedDesktop() {
    crt::SetDrawSourceForTesting({});
    SetDesktopBackendForTesting(nullptr);
}

HWND ScriptedDesktop::AddWindow(const RECT& rect, bool visible) {
    // Windows are never removed, so the growing list gives each one a distinct, non-null handle.
    const auto handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000 + windows.size()));
    windows.push_back({handle, rect, visible});
    return handle;
}

// The reference lasts only until the next AddWindow, which may move the list. An unknown handle
// falls back to the first window, so at least one must exist.
ScriptedWindow& ScriptedDesktop::Window(HWND handle) {
    for (ScriptedWindow& window : windows) {
        if (window.handle == handle) return window;
    }
    ADD_FAILURE() << "no such scripted window";
    return windows.front();
}

void ScriptedDesktop::Script(std::vector<int> values) { draws.assign(values.begin(), values.end()); }

int ScriptedDesktop::NextDraw() {
    // Counted before the check, so draws beyond the script show up in the total too.
    ++drawsTaken;
    if (draws.empty()) {
        ADD_FAILURE() << "more random draws than scripted";
        return 0;
    }
    const int value = draws.front();
    draws.pop_front();
    return value;
}

BOOL ScriptedDesktop::EnumWindows(WNDENUMPROC callback, LPARAM context) {
    // Stands for the number of measured candidates, as each measurement enumerates the windows
    // once.
    ++enumerations;
    for (const ScriptedWindow& window : windows) {
        if (!callback(window.handle, context)) break;
    }
    return TRUE;
}

BOOL ScriptedDesktop::IsWindowVisible(HWND window) { return Window(window).visible; }

BOOL ScriptedDesktop::GetWindowRect(HWND window, RECT* rect) {
    *rect = Window(window).rect;
    return TRUE;
}

BOOL ScriptedDesktop::GetWindowPlacement(HWND, WINDOWPLACEMENT* placement) {
    if (placementFails) return FALSE;
    placement->showCmd = showState;
    return TRUE;
}

HWND ScriptedDesktop::GetActiveWindow() { return active; }

BOOL ScriptedDesktop::MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    const RECT rect = {x, y, x + width, y + height};
    Window(window).rect = rect;
    moves.push_back(rect);
    return TRUE;
}

BOOL ScriptedDesktop::GetWorkArea(RECT* area) {
    *area = workArea;
    return TRUE;
}

int ScriptedDesktop::GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXFRAME:
            return frameX;
        case SM_CYFRAME:
            return frameY;
        case SM_CYCAPTION:
            return caption;
        case SM_CXVSCROLL:
            return scrollBarWidth;
        default:
            return 0;
    }
}
