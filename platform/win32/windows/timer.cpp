/*
 * Sets and kills window timers through WindowTimers, refusing windows the table does not hold.
 */
#include "platform/win32/windows/timer.h"

#include "platform/win32/queue/window_timers.h"
#include "platform/win32/windows/gui_application.h"
#include "platform/win32/windows/window_table.h"

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC procedure) {
    if (WindowTable::Instance().Find(window) == nullptr || !EnsureApplication()) return 0;
    WindowTimers::Instance().Set(window, id, periodMs, procedure);
    // An id of 0 comes back as 1, since 0 means failure.
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) { return WindowTimers::Instance().Kill(window, id) ? TRUE : FALSE; }
