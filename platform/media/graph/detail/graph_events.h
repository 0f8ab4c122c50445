// The graph's event queue: filters raise events through IMediaEventSink on any thread, the
// application takes them with IMediaEventEx. The renderers' end-of-stream reports are
// gathered into one EC_COMPLETE once every renderer has ended. With a notify window set,
// every queued event posts its message to that window through the installed WindowHost.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "platform/dshow/control.h"
#include "platform/dshow/graph.h"

class GraphEvents final : public IMediaEventEx, public IMediaEventSink {
public:
    // QueryInterface, AddRef and Release go to `owner`, the graph, which outlives this.
    explicit GraphEvents(IUnknown* owner) : owner(owner) {}

    HRESULT QueryInterface(REFIID iid, void** object) override { return owner->QueryInterface(iid, object); }
    ULONG AddRef() override { return owner->AddRef(); }
    ULONG Release() override { return owner->Release(); }

    // A negative time-out waits without limit. Any thread.
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) override;
    // Waits until an EC_COMPLETE, EC_USERABORT or EC_ERRORABORT is queued; the queue is left
    // as it is. E_ABORT on time-out.
    HRESULT WaitForCompletion(LONG timeoutMs, LONG* code) override;
    // No event of this graph carries anything to free.
    HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
    // A window of 0 stops the notifications.
    HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData) override;

    // From the filters, any thread. EC_COMPLETE counts once per renderer (its second
    // parameter is the filter).
    HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

    // Starts counting the ends of `renderers` renderers afresh: on every start from stopped
    // and after every seek. Graph thread.
    void ExpectCompletion(int renderers);

private:
    struct Event {
        LONG code;
        LONG_PTR param1;
        LONG_PTR param2;
    };
    void Queue(const Event& event);

    IUnknown* const owner;
    std::mutex lock;
    std::condition_variable queued;
    std::deque<Event> events;
    std::set<LONG_PTR> endedRenderers;
    int renderersRunning = 0;
    bool completionSent = false;
    OAHWND notifyWindow = 0;
    LONG notifyMessage = 0;
    LONG_PTR notifyData = 0;
};
