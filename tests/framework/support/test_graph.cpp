/*
 * Keeps a list of filters, connects their pins and carries out the reconnections they ask for. The
 * connecting count brackets each Connect call: a request that arrives while it is above zero is
 * queued, and the outermost ConnectDirect drains the queue once its connection has returned. With
 * no connection under way, a request is performed at once and its caller gets a performed result.
 * The event list has its own lock, because Notify may come from another thread.
 */
#include "tests/framework/support/test_graph.h"

#include <algorithm>

#include "platform/dshow/filter.h"

namespace {

// Reconnections that keep asking for more past this are a loop.
constexpr size_t kMaxReconnections = 16;

}  // namespace

// The count starts at one, and Adopt takes over that reference without adding another.
ComPtr<TestGraph> TestGraph::Create(bool answersGraph2) { return ComPtr<TestGraph>::Adopt(new TestGraph(answersGraph2)); }

// Filters stop before their pins are disconnected. They then leave the graph, since a test may
// still hold them and they must not keep a pointer to it.
TestGraph::~TestGraph() {
    StopAll();
    DisconnectAll();
    for (ComPtr<IBaseFilter>& filter : filters) filter->JoinFilterGraph(nullptr, nullptr);
}

HRESULT TestGraph::QueryInterface(REFIID iid, void** object) {
    // IUnknown and IFilterGraph share one address, reached through IFilterGraph2. COM identity
    // needs a single IUnknown pointer per object, and IMediaEventSink is a second base with an
    // address of its own.
    if (iid == IID_IUnknown || iid == IID_IFilterGraph) {
        *object = static_cast<IFilterGraph*>(static_cast<IFilterGraph2*>(this));
    } else if (answersGraph2 && (iid == IID_IGraphBuilder || iid == IID_IFilterGraph2)) {
        *object = static_cast<IFilterGraph2*>(this);
    } else if (iid == IID_IMediaEventSink) {
        *object = static_cast<IMediaEventSink*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG TestGraph::AddRef() { return ++refCount; }

ULONG TestGraph::Release() {
    const ULONG left = --refCount;
    if (left == 0) delete this;
    return left;
}

HRESULT TestGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
    filters.push_back(ComPtr<IBaseFilter>::Share(filter));
    return filter->JoinFilterGraph(this, name);
}

HRESULT TestGraph::RemoveFilter(IBaseFilter* filter) {
    auto found = std::find_if(filters.begin(), filters.end(), [filter](const ComPtr<IBaseFilter>& f) { return f.Get() == filter; });
    if (found == filters.end()) return E_INVALIDARG;
    // Must come before the erase, which may drop the last reference to the filter.
    filter->JoinFilterGraph(nullptr, nullptr);
    filters.erase(found);
    return S_OK;
}

HRESULT TestGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) {
    // A count rather than a flag, because a connection may lead to another one before it returns.
    ++connecting;
    const HRESULT result = output->Connect(input, type);
    --connecting;
    // A nested call still sees a count of at least one here and leaves the queue to the outermost
    // call. The queue is drained after a failed connection as well.
    if (connecting == 0) RunPending();
    return result;
}

HRESULT TestGraph::Reconnect(IPin* pin) { return Request(pin, nullptr, false); }

HRESULT TestGraph::ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) { return Request(pin, type, true); }

HRESULT TestGraph::Request(IPin* pin, const AM_MEDIA_TYPE* type, bool withType) {
    requests.push_back({pin, withType, S_OK});
    Pending request{pin, withType, nullptr};
    if (type != nullptr) {
        // The request owns its copy of the type, since a deferred one runs after the caller has
        // returned.
        request.type = std::make_unique<MediaTypeRecord>();
        AssignFrom(request.type.get(), type);
    }
    if (connecting == 0) {
        pending.push_back(std::move(request));
        RunPending();
        // RunPending has recorded at least one entry by now. If the reconnection led to further
        // requests, this is the result of the last of them.
        return reconnections.back().result;
    }
    // One pending request per pin: the latest wins.
    auto same = std::find_if(pending.begin(), pending.end(), [pin](const Pending& p) { return p.pin == pin; });
    // The replacement keeps the old place in the queue: with A and B pending, a new request for A
    // still runs before B.
    if (same != pending.end()) {
        *same = std::move(request);
    } else {
        pending.push_back(std::move(request));
    }
    return deferredResult;
}

void TestGraph::RunPending() {
    size_t performed = 0;
    while (!pending.empty()) {
        // Taken off the queue first, because Perform may add requests to it.
        Pending request = std::move(pending.front());
        pending.pop_front();
        // Sixteen requests are performed in one drain; the seventeenth is recorded as E_ABORT
        // without being tried, and the rest are dropped.
        if (++performed > kMaxReconnections) {
            reconnections.push_back({request.pin, request.withType, E_ABORT});
            pending.clear();
            return;
        }
        reconnections.push_back({request.pin, request.withType, Perform(request)});
    }
}

HRESULT TestGraph::Perform(const Pending& request) {
    ComPtr<IPin> other;
    // The peer has to be fetched while the pin is still connected.
    RETURN_IF_FAILED(request.pin->ConnectedTo(other.Put()));
    PIN_DIRECTION direction = PINDIR_INPUT;
    RETURN_IF_FAILED(request.pin->QueryDirection(&direction));
    RETURN_IF_FAILED(request.pin->Disconnect());
    // Disconnect covers only its own side of a connection, so both pins are told.
    RETURN_IF_FAILED(other->Disconnect());
    IPin* const output = direction == PINDIR_OUTPUT ? request.pin : other.Get();
    IPin* const input = direction == PINDIR_OUTPUT ? other.Get() : request.pin;
    // Requests made during this Connect are queued and picked up by the loop in RunPending instead
    // of recursing.
    ++connecting;
    const HRESULT result = output->Connect(input, request.type.get());
    --connecting;
    return result;
}

HRESULT TestGraph::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
    std::lock_guard<std::mutex> guard(eventLock);
    events.push_back({code, param1, param2});
    return S_OK;
}

std::vector<GraphEvent> TestGraph::Events() {
    std::lock_guard<std::mutex> guard(eventLock);
    return events;
}

std::vector<GraphEvent> TestGraph::EventsWithCode(LONG code) {
    std::vector<GraphEvent> found;
    // Events returns a copy, so the lock is not held during the search.
    for (const GraphEvent& event : Events()) {
        if (event.code == code) found.push_back(event);
    }
    return found;
}

HRESULT TestGraph::PauseAll() {
    // Downstream filters go first, so that they are ready when a source starts to deliver. The
    // first failure ends the walk and leaves the filters already paused as they are.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) RETURN_IF_FAILED((*it)->Pause());
    return S_OK;
}

HRESULT TestGraph::RunAll() {
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) RETURN_IF_FAILED((*it)->Run(0));
    return S_OK;
}

HRESULT TestGraph::StopAll() {
    // Every filter is told, whatever one of them answers.
    HRESULT first = S_OK;
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        const HRESULT result = (*it)->Stop();
        if (FAILED(result) && SUCCEEDED(first)) first = result;
    }
    return first;
}

void TestGraph::DisconnectAll() {
    for (ComPtr<IBaseFilter>& filter : filters) {
        ComPtr<IEnumPins> pins;
        if (FAILED(filter->EnumPins(pins.Put()))) continue;
        IPin* pin = nullptr;
        // Next hands over a reference with each pin, released below. Since all filters are walked,
        // both ends of a connection get their Disconnect.
        while (pins->Next(1, &pin, nullptr) == S_OK) {
            pin->Disconnect();
            pin->Release();
        }
    }
}
