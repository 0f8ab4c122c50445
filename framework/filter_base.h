// The filter object as the graph manager sees it: IBaseFilter (which also answers for
// IMediaFilter and IPersist) and IAMovieSetup, with the filter's state, reference clock,
// name and graph membership. It knows nothing of its pins: derived classes supply them
// through PinCount and PinAt, and supply Stop, Pause and FindPin.
#pragma once

#include <atomic>

#include "framework/unknown_base.h"
#include "platform/com/critical_section.h"
#include "platform/dshow/filter.h"
#include "platform/dshow/graph.h"
#include "platform/dshow/setup.h"

class PinBase;

// Registration data a filter could carry for IAMovieSetup. No filter of this system has any.
struct FilterRegistration;

class FilterBase : public UnknownBase, public IBaseFilter, public IAMovieSetup {
public:
    // `stateLock` belongs to the derived filter and must outlive this part; `outer` as for
    // UnknownBase.
    FilterBase(IUnknown* outer, CriticalSection* stateLock, REFCLSID classId);
    ~FilterBase() override;

    // IBaseFilter, IMediaFilter and IPersist give the IBaseFilter interface; IAMovieSetup
    // its own; everything else goes to UnknownBase.
    HRESULT InnerQueryInterface(REFIID iid, void** object) override;

    // Forwarded to the owner.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetClassID(CLSID* classId) override;
    // Graph-building thread. From stopped, pauses through the derived Pause first.
    HRESULT Run(REFERENCE_TIME start) override;
    // Any thread, no lock; the timeout is not used.
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;
    // *clock receives a reference owned by the caller, or null.
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    // *pins receives a new enumerator with one reference owned by the caller.
    HRESULT EnumPins(IEnumPins** pins) override;
    // info->pGraph receives a reference owned by the caller. No lock.
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    // The graph and its event sink are kept without references; the name is copied.
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT QueryVendorInfo(LPWSTR* vendorInfo) override;

    HRESULT Register() override;
    HRESULT Unregister() override;

    // Version of the set of pins; an enumerator that saw another version starts over.
    virtual LONG CurrentPinVersion();
    virtual int PinCount() = 0;
    // The pin at `index` without a reference added, or null.
    virtual PinBase* PinAt(int index) = 0;
    // None by default.
    virtual const FilterRegistration* RegistrationInfo();

    // Read by the streaming thread without a lock, written under the state lock.
    FILTER_STATE CurrentState() const { return state.load(); }
    // Without a reference; null outside a graph.
    IFilterGraph* OwnerGraph() const { return ownerGraph; }
    IBaseFilter* FilterInterface() { return this; }

    // Passes an event to the graph's sink (E_NOTIMPL outside a graph). EC_COMPLETE carries
    // the filter itself as its second parameter. Any thread; reads the sink once.
    HRESULT RaiseGraphEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
    // Asks the graph to reconnect `pin`, with `type` when the graph takes one.
    // E_NOINTERFACE outside a graph.
    HRESULT RequestReconnect(IPin* pin, const AM_MEDIA_TYPE* type);

protected:
    // From stopped, activates every connected pin (the first failure is returned with the
    // state unchanged); then paused. Takes the state lock.
    HRESULT BasePause();

    std::atomic<FILTER_STATE> state{State_Stopped};
    CriticalSection* const stateLock;

private:
    IReferenceClock* clock = nullptr;
    const CLSID classId;
    LPWSTR filterName = nullptr;
    IFilterGraph* ownerGraph = nullptr;
    std::atomic<IMediaEventSink*> eventSink{nullptr};
    const LONG pinVersion = 1;
};
