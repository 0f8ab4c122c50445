// The real desktop behind the desktop calls: the X display for foreign windows and the
// root, the layer's own windows for the player's. During one enumeration every listed
// window's state is read in a single batch and the callback's questions about those
// windows are answered from it. GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win32/desktop/desktop_backend.h"
#include "platform/win32/x11/x_kept_value.h"
#include "platform/win32/x11/x_monitors.h"
#include "platform/win32/x11/x_window_states.h"

class XDesktop final : public DesktopBackend {
public:
    BOOL EnumWindows(WNDENUMPROC callback, LPARAM context) override;
    BOOL IsWindowVisible(HWND window) override;
    BOOL GetWindowRect(HWND window, RECT* rect) override;
    BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) override;
    HWND GetActiveWindow() override;
    BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) override;
    BOOL GetWorkArea(RECT* area) override;
    int GetSystemMetrics(int index) override;
    // RandR's monitors (RandR's primary, else the first, flagged primary); the whole screen
    // as the one monitor where RandR lists none.
    std::vector<MONITORINFO> Monitors() override;

private:
    // The window manager's stacking list, else the root's children.
    std::optional<std::vector<uint32_t>> StackingOrder(XConnection& x);
    std::optional<XWindowState> ForeignState(HWND window) const;
    std::optional<RECT> ScreenRect();
    // The current desktop's _NET_WORKAREA entry, if the window manager gives one.
    std::optional<RECT> ManagerWorkArea();

    // The batch of the enumeration under way, if any.
    const std::vector<XWindowState>* enumerated = nullptr;
    // What the escape asks on every tick, read again only once the server tells of a change.
    XKeptValue<std::optional<std::vector<uint32_t>>> keptStacking;
    XKeptValues<XShowState> keptShowStates;
    XKeptValue<std::optional<xcb_window_t>> keptActive;  // none without an EWMH window manager
    XKeptValue<std::optional<RECT>> keptScreen;
    XKeptValue<std::optional<RECT>> keptManagerArea;
    XKeptValue<std::vector<XMonitor>> keptMonitors;
};

DesktopBackend& RealDesktop();
