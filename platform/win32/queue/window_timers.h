// Window timers. Each timer fires on the GUI thread and leaves at most one WM_TIMER pending:
// a period that passes while the last one is still waiting adds nothing. GUI thread only.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "platform/win32/base/types.h"

class QTimer;

class WindowTimers {
public:
    static WindowTimers& Instance();

    // Starts (or restarts, replacing period and procedure) the timer `id` of `window`.
    void Set(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC procedure);
    // False when there is no such timer. A pending WM_TIMER of it is withdrawn.
    bool Kill(HWND window, UINT_PTR id);
    void KillAll(HWND window);
    // The WM_TIMER of the timer that has waited longest (lParam: its procedure).
    bool TakeDue(MSG* message);

private:
    using Key = std::pair<HWND, UINT_PTR>;
    struct Timer {
        std::unique_ptr<QTimer> clock;
        TIMERPROC procedure = nullptr;
        bool due = false;
    };
    void Fire(const Key& key);

    std::map<Key, Timer> timers;
    std::deque<Key> dueOrder;
};
