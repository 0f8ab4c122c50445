// A minimal filter graph for tests: holds its filters, connects pins, records the events
// its filters raise and performs the reconnections they ask for. A reconnection asked for
// while a connection is in progress runs after that connection returns, never
// re-entrantly. Graph-building calls come from the test thread; Notify from any thread.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/media_type_record.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/graph.h"

struct GraphEvent {
    LONG code;
    LONG_PTR param1;
    LONG_PTR param2;
};

struct Reconnection {
    IPin* pin;      // identity only, no reference
    bool withType;  // asked through ReconnectEx with a type
    HRESULT result;
};

class TestGraph final : public IFilterGraph2, public IMediaEventSink {
public:
    // `answersGraph2`: whether the graph offers IFilterGraph2 (and so takes a type along).
    static ComPtr<TestGraph> Create(bool answersGraph2 = true);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    HRESULT FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
    HRESULT Reconnect(IPin* pin) override;
    HRESULT Render(IPin*) override { return E_NOTIMPL; }
    HRESULT RenderFile(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) override;

    HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) override;

    // Filters in the order they were added; Stop goes downstream first (last added first).
    HRESULT PauseAll();
    HRESULT RunAll();
    HRESULT StopAll();

    std::vector<GraphEvent> Events();
    std::vector<GraphEvent> EventsWithCode(LONG code);
    // Reconnections performed, in order.
    std::vector<Reconnection> Reconnections() const { return reconnections; }
    // Every request, also those a later one for the same pin replaced (result unused).
    std::vector<Reconnection> Requests() const { return requests; }
    // What a deferred reconnection request reports to its caller.
    void SetDeferredResult(HRESULT result) { deferredResult = result; }

private:
    struct Pending {
        IPin* pin;
        bool withType;
        std::unique_ptr<MediaTypeRecord> type;
    };

    explicit TestGraph(bool answersGraph2) : answersGraph2(answersGraph2) {}
    ~TestGraph();

    HRESULT Request(IPin* pin, const AM_MEDIA_TYPE* type, bool withType);
    void RunPending();
    HRESULT Perform(const Pending& request);
    void DisconnectAll();

    const bool answersGraph2;
    std::atomic<ULONG> refCount{1};
    std::vector<ComPtr<IBaseFilter>> filters;
    int connecting = 0;
    std::deque<Pending> pending;
    std::vector<Reconnection> reconnections;
    std::vector<Reconnection> requests;
    HRESULT deferredResult = S_OK;
    std::mutex eventLock;
    std::vector<GraphEvent> events;
};
