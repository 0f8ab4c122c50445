/*
 * Sorts the main window's messages through one switch and hands each handler's result back as the
 * window's answer; messages without a case go to the default procedure. The refresh of the media
 * controls sits outside the switch, so a new case needs no call of its own.
 */
#include "app/main_window_proc.h"

#include "app/controls.h"
#include "app/graph_events.h"
#include "app/keyboard.h"
#include "app/layout.h"
#include "app/main_window_lifetime.h"
#include "app/media_commands.h"
#include "app/playback_monitor.h"
#include "app/queue_controls.h"
#include "app/volume.h"
#include "app/work_area_change.h"
#include "platform/session/media_commands.h"
#include "platform/session/media_player.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/classes/window.h"

namespace {

LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return OnCreate(window);
        case WM_DESTROY:
            return OnDestroy(window);
        case WM_SIZE:
            // The new client size is packed into lParam, the width in the low 16 bits and the
            // height in the high 16: 0x01E00280 is 640 by 480.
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
        case WM_CHAR:
            return OnChar(window, message, wParam, lParam);
        case WM_SYSKEYDOWN:
            return OnSysKeyDown(window, message, wParam, lParam);
        case WM_RBUTTONUP:
            return OnRButtonUp(window, message, wParam, lParam);
        case WM_MOUSEWHEEL:
            return OnMouseWheel(wParam);
        case WM_USER:
            return OnGraphEvent();
        case WM_DROPFILES:
            return OnDropFiles(wParam);
        case WM_MEDIACOMMAND:
            return OnMediaCommand(wParam, lParam);
        case WM_SETTINGCHANGE:
            // wParam tells which setting changed; a change of any other setting is answered with 0
            // and nothing moves.
            if (wParam == SPI_SETWORKAREA) KeepWindowInWorkArea();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

// Whatever a message changed, the desktop's media controls hear of it.
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The handler's answer is kept across the refresh because Windows acts on it: -1 from
    // WM_CREATE, for one, makes CreateWindowExW fail. RefreshMediaPlayer also runs for messages
    // that come before WM_CREATE and after WM_DESTROY, so it must not count on a graph being
    // there.
    const LRESULT result = Dispatch(window, message, wParam, lParam);
    RefreshMediaPlayer();
    return result;
}
