// What the placement search and the covered-window escape ask of the desktop. The layer's
// own backend is the X desktop; tests of the placement arithmetic install a scripted desktop
// behind the same calls (EnumDesktopWindows, IsWindowVisible, GetWindowRect,
// GetWindowPlacement, GetActiveWindow, MoveWindow, SystemParametersInfoW(SPI_GETWORKAREA),
// GetSystemMetrics, MonitorFromRect, GetMonitorInfoW).
#pragma once

#include <vector>

#include "platform/win32/base/types.h"
#include "platform/win32/desktop/monitors.h"

class DesktopBackend {
public:
    virtual BOOL EnumWindows(WNDENUMPROC callback, LPARAM context) = 0;
    virtual BOOL IsWindowVisible(HWND window) = 0;
    virtual BOOL GetWindowRect(HWND window, RECT* rect) = 0;
    virtual BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) = 0;
    virtual HWND GetActiveWindow() = 0;
    virtual BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) = 0;
    virtual BOOL GetWorkArea(RECT* area) = 0;
    virtual int GetSystemMetrics(int index) = 0;
    // Every monitor, exactly one of them flagged primary; empty when the desktop cannot say.
    virtual std::vector<MONITORINFO> Monitors() = 0;

protected:
    ~DesktopBackend() = default;
};

// Routes the calls above to `backend` (kept without ownership); null restores the real
// desktop. For tests only; GUI thread.
void SetDesktopBackendForTesting(DesktopBackend* backend);
