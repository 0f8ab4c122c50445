#include "platform/win32/queue/window_timers.h"

#include <QTimer>
#include <algorithm>

#include "platform/win32/base/messages.h"
#include "platform/win32/queue/message_queue.h"
#include "platform/win32/queue/message_wait.h"

namespace {

// The shortest period a timer keeps; shorter requests would only flood the loop.
constexpr UINT kMinimumPeriodMs = 10;
constexpr UINT kMaximumPeriodMs = 0x7FFFFFFF;

}  // namespace

WindowTimers& WindowTimers::Instance() {
    static WindowTimers instance;
    return instance;
}

void WindowTimers::Set(HWND window, UINT_PTR id, UINT periodMs, TIMERPROC procedure) {
    const Key key{window, id};
    Timer& timer = timers[key];
    if (!timer.clock) {
        timer.clock = std::make_unique<QTimer>();
        // Ticks drive the glide and the position clock: keep them regular.
        timer.clock->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.clock.get(), &QTimer::timeout, [this, key] { Fire(key); });
    }
    timer.procedure = procedure;
    timer.due = false;
    timer.clock->start(static_cast<int>(std::clamp(periodMs, kMinimumPeriodMs, kMaximumPeriodMs)));
}

bool WindowTimers::Kill(HWND window, UINT_PTR id) { return timers.erase(Key{window, id}) > 0; }

void WindowTimers::KillAll(HWND window) {
    for (auto it = timers.begin(); it != timers.end();) {
        it = it->first.first == window ? timers.erase(it) : std::next(it);
    }
}

bool WindowTimers::TakeDue(MSG* message) {
    while (!dueOrder.empty()) {
        const Key key = dueOrder.front();
        dueOrder.pop_front();
        auto it = timers.find(key);
        // A timer killed or restarted since it fired has nothing pending any more.
        if (it == timers.end() || !it->second.due) continue;
        it->second.due = false;
        *message =
            MSG{key.first, WM_TIMER, key.second, reinterpret_cast<LPARAM>(it->second.procedure), MessageTime(), {0, 0}};
        return true;
    }
    return false;
}

void WindowTimers::Fire(const Key& key) {
    Timer& timer = timers.at(key);
    if (timer.due) return;
    timer.due = true;
    dueOrder.push_back(key);
    MessageWait::Instance().Wake();
}
