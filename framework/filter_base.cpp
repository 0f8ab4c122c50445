/*
 * Holds the part of a filter that the graph manager drives: run state, reference clock, name,
 * graph membership and graph events. Run goes through the derived filter's Pause, and BasePause
 * and Run walk the connected pins with ForEachConnectedPin, first to activate them and then to
 * start them. State, clock and graph membership are written under stateLock; Run still holds it
 * while it calls Pause, so the lock must be re-entrant for a Pause that uses BasePause. The state
 * and the event sink are atomic because other threads read them without that lock. Events and
 * reconnect requests need a graph set by JoinFilterGraph.
 */
#include "framework/filter_base.h"

#include "framework/pin_base.h"
#include "framework/pin_enumerator.h"
#include "framework/task_string.h"
#include "platform/com/task_memory.h"
#include "platform/com/wide_string.h"
#include "platform/dshow/event_codes.h"

namespace {

// Runs `action` on every connected pin in index order; the first failure is returned.
template <class Action>
HRESULT ForEachConnectedPin(FilterBase& filter, Action action) {
    const int count = filter.PinCount();
    for (int index = 0; index < count; ++index) {
        PinBase* pin = filter.PinAt(index);
        // An empty slot or an unconnected pin is passed over, so a pin nobody uses cannot make the
        // walk fail.
        if (pin == nullptr || !pin->IsConnected()) continue;
        RETURN_IF_FAILED(action(pin));
    }
    return S_OK;
}

}  // namespace

FilterBase::FilterBase(IUnknown* outer, CriticalSection* stateLock, REFCLSID classId)
    : UnknownBase(outer), stateLock(stateLock), classId(classId) {}

FilterBase::~FilterBase() {
    CoTaskMemFree(filterName);
    // The clock is the one interface held with a reference; the graph and its sink are not
    // counted, so they must not be released here.
    if (clock != nullptr) clock->Release();
}

HRESULT FilterBase::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IBaseFilter || iid == IID_IMediaFilter || iid == IID_IPersist) {
        return HandOutInterface(static_cast<IBaseFilter*>(this), object);
    }
    if (iid == IID_IAMovieSetup) return HandOutInterface(static_cast<IAMovieSetup*>(this), object);
    return UnknownBase::InnerQueryInterface(iid, object);
}

// In COM aggregation all interfaces must share the outer object's identity and reference count, so
// these three calls go to the owner, while InnerQueryInterface holds the filter's own answers.
HRESULT FilterBase::QueryInterface(REFIID iid, void** object) { return Owner()->QueryInterface(iid, object); }
ULONG FilterBase::AddRef() { return Owner()->AddRef(); }
ULONG FilterBase::Release() { return Owner()->Release(); }

HRESULT FilterBase::GetClassID(CLSID* id) {
    if (id == nullptr) return E_POINTER;
    *id = classId;
    return S_OK;
}

HRESULT FilterBase::GetState(DWORD, FILTER_STATE* current) {
    if (current == nullptr) return E_POINTER;
    *current = state.load();
    return S_OK;
}

HRESULT FilterBase::SetSyncSource(IReferenceClock* newClock) {
    CriticalSectionLock lock(*stateLock);
    // The new clock is referenced before the old one is released: setting the same clock again
    // could otherwise destroy it in between.
    if (newClock != nullptr) newClock->AddRef();
    if (clock != nullptr) clock->Release();
    clock = newClock;
    return S_OK;
}

HRESULT FilterBase::GetSyncSource(IReferenceClock** current) {
    if (current == nullptr) return E_POINTER;
    // The lock keeps SetSyncSource from releasing the clock between the test and the AddRef.
    CriticalSectionLock lock(*stateLock);
    if (clock != nullptr) clock->AddRef();
    *current = clock;
    return S_OK;
}

HRESULT FilterBase::BasePause() {
    CriticalSectionLock lock(*stateLock);
    // Pins are activated on leaving the stopped state only; going from running to paused must not
    // activate them a second time.
    if (state.load() == State_Stopped) {
        RETURN_IF_FAILED(ForEachConnectedPin(*this, [](PinBase* pin) { return pin->Activate(); }));
    }
    state = State_Paused;
    return S_OK;
}

HRESULT FilterBase::Run(REFERENCE_TIME start) {
    CriticalSectionLock lock(*stateLock);
    if (state.load() == State_Stopped) {
        // Through the interface, so that the derived filter's pause runs.
        RETURN_IF_FAILED(static_cast<IBaseFilter*>(this)->Pause());
    }
    // Example: Run(5000) from stopped pauses first, then calls BeginRun(5000) on the connected
    // pins. A second Run while running calls no pin, so its start time has no effect. If a pin
    // fails, the state is not set to running.
    if (state.load() != State_Running) {
        RETURN_IF_FAILED(ForEachConnectedPin(*this, [start](PinBase* pin) { return pin->BeginRun(start); }));
    }
    state = State_Running;
    return S_OK;
}

HRESULT FilterBase::EnumPins(IEnumPins** pins) {
    if (pins == nullptr) return E_POINTER;
    *pins = PinEnumerator::Create(this, nullptr);
    return *pins == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT FilterBase::QueryFilterInfo(FILTER_INFO* info) {
    if (info == nullptr) return E_POINTER;
    lstrcpynW(info->achName, filterName, MAX_FILTER_NAME);
    info->pGraph = ownerGraph;
    if (ownerGraph != nullptr) ownerGraph->AddRef();
    return S_OK;
}

HRESULT FilterBase::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    CriticalSectionLock lock(*stateLock);
    ownerGraph = graph;
    IMediaEventSink* sink = nullptr;
    // The graph holds this filter, so its sink is kept without a reference.
    if (graph != nullptr && SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
        sink->Release();
    }
    // Stored only after the query has finished, so a streaming thread sees either the previous
    // sink or the final one. With no graph, or a graph without a sink, this is null and
    // RaiseGraphEvent returns E_NOTIMPL.
    eventSink = sink;
    CoTaskMemFree(filterName);
    filterName = nullptr;
    // Without memory for the copy the filter simply has no name.
    if (name != nullptr) DuplicateTaskString(name, &filterName);
    return S_OK;
}

HRESULT FilterBase::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

// This platform keeps no filter registry: only a filter without registration data, which
// has nothing to register, can answer.
HRESULT FilterBase::Register() { return RegistrationInfo() == nullptr ? S_FALSE : E_NOTIMPL; }
HRESULT FilterBase::Unregister() { return RegistrationInfo() == nullptr ? S_FALSE : E_NOTIMPL; }

LONG FilterBase::CurrentPinVersion() { return pinVersion; }

const FilterRegistration* FilterBase::RegistrationInfo() { return nullptr; }

HRESULT FilterBase::RaiseGraphEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
    // Read once into a local: a second read could give null if the filter leaves the graph after
    // the test.
    IMediaEventSink* const sink = eventSink.load();
    if (sink == nullptr) return E_NOTIMPL;
    if (code == EC_COMPLETE) param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
    return sink->Notify(code, param1, param2);
}

HRESULT FilterBase::RequestReconnect(IPin* pin, const AM_MEDIA_TYPE* type) {
    if (ownerGraph == nullptr) return E_NOINTERFACE;
    IFilterGraph2* graph2 = nullptr;
    if (SUCCEEDED(ownerGraph->QueryInterface(IID_IFilterGraph2, reinterpret_cast<void**>(&graph2)))) {
        const HRESULT result = graph2->ReconnectEx(pin, type);
        graph2->Release();
        return result;
    }
    // A graph without IFilterGraph2 has no way to take a type, so `type` is dropped and the pins
    // negotiate anew.
    return ownerGraph->Reconnect(pin);
}
