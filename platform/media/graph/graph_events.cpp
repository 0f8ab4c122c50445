/*
 * Queues the graph's events for the application and merges the end reports of the renderers into
 * one EC_COMPLETE. Filters enter through Notify, which passes events to Queue; Queue wakes the
 * waiting readers and posts the notification message. ExpectCompletion must come before the
 * renderers of a new run or seek can end, since it resets the count they are measured against. One
 * mutex guards the queue, the count and the notification target.
 */
#include "platform/media/graph/detail/graph_events.h"

#include <chrono>

#include "platform/dshow/event_codes.h"
#include "platform/media/host/window_host.h"

namespace {

bool IsTerminal(LONG code) { return code == EC_COMPLETE || code == EC_USERABORT || code == EC_ERRORABORT; }

template <class Ready>
bool WaitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& guard, LONG timeoutMs, Ready ready) {
    // A negative timeout waits without limit, while 0 tests the condition once and returns at
    // once.
    if (timeoutMs < 0) {
        condition.wait(guard, ready);
        return true;
    }
    return condition.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready);
}

}  // namespace

HRESULT GraphEvents::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) {
    if (code == nullptr || param1 == nullptr || param2 == nullptr) return E_POINTER;
    std::unique_lock<std::mutex> guard(lock);
    if (!WaitFor(queued, guard, timeoutMs, [&] { return !events.empty(); })) return E_ABORT;
    const Event event = events.front();
    events.pop_front();
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    return S_OK;
}

HRESULT GraphEvents::WaitForCompletion(LONG timeoutMs, LONG* code) {
    if (code == nullptr) return E_POINTER;
    std::unique_lock<std::mutex> guard(lock);
    const auto terminal = [&] {
        for (const Event& event : events) {
            if (IsTerminal(event.code)) return true;
        }
        return false;
    };
    if (!WaitFor(queued, guard, timeoutMs, terminal)) return E_ABORT;
    // The event is only read, not removed, so a later GetEvent still delivers it.
    for (const Event& event : events) {
        if (IsTerminal(event.code)) {
            *code = event.code;
            break;
        }
    }
    return S_OK;
}

HRESULT GraphEvents::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }

HRESULT GraphEvents::SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData) {
    std::lock_guard<std::mutex> guard(lock);
    notifyWindow = window;
    notifyMessage = message;
    notifyData = instanceData;
    return S_OK;
}

HRESULT GraphEvents::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
    if (code != EC_COMPLETE) {
        Queue(Event{code, param1, param2});
        return S_OK;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        // An end report is recorded by its param2. With two renderers expected the first report
        // queues nothing, the second queues EC_COMPLETE, and completionSent holds back later ones
        // until ExpectCompletion.
        endedRenderers.insert(param2);
        if (completionSent || static_cast<int>(endedRenderers.size()) < renderersRunning) return S_OK;
        completionSent = true;
    }
    // Queued outside the block above because Queue takes the same mutex, which a thread may not
    // lock twice.
    Queue(Event{EC_COMPLETE, S_OK, 0});
    return S_OK;
}

void GraphEvents::ExpectCompletion(int renderers) {
    std::lock_guard<std::mutex> guard(lock);
    endedRenderers.clear();
    renderersRunning = renderers;
    completionSent = false;
}

void GraphEvents::Queue(const Event& event) {
    OAHWND window = 0;
    LONG message = 0;
    LONG_PTR data = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(event);
        // The target is copied under the lock and used after it is released, so the host's code
        // never runs with the event mutex held.
        window = notifyWindow;
        message = notifyMessage;
        data = notifyData;
    }
    queued.notify_all();
    WindowHost* host = CurrentWindowHost();
    if (window != 0 && host != nullptr) host->PostToWindow(window, static_cast<UINT>(message), 0, data);
}
