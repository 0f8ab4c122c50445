#include "app/main_window_proc.h"

#include "app/controls.h"
#include "app/graph_events.h"
#include "app/keyboard.h"
#include "app/layout.h"
#include "app/main_window_lifetime.h"
#include "app/playback_monitor.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(window);
        case WM_DESTROY:
            return OnDestroy(window);
        case WM_SIZE:
            LayoutWindow(LOWORD(static_cast<ULONG_PTR>(lParam)), HIWORD(static_cast<ULONG_PTR>(lParam)));
            return 0;
        case WM_TIMER:
            return OnTimer();
        case WM_COMMAND:
            return OnCommand(window, message, wParam, lParam);
        case WM_VSCROLL:
            return OnVScroll(wParam);
        case WM_KEYDOWN:
            return OnKeyDown(window, message, wParam, lParam);
        case WM_SYSKEYDOWN:
            return OnSysKeyDown(window, message, wParam, lParam);
        case WM_RBUTTONUP:
            return OnRButtonUp(window, message, wParam, lParam);
        case WM_USER:
            return OnGraphEvent();
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
