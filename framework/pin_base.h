// What every pin of the framework has in common: IPin and IQualityControl, the connection
// state (the peer pin and the media type of the connection) and the connection protocol by
// which an output pin and an input pin agree on a media type.
//
// A pin has no reference count of its own: its inner AddRef and Release go to the owning
// filter, so every reference on a pin is a reference on its filter, and only the filter's
// destructor destroys the pin. Connection calls arrive on the graph-building thread and run
// under `pinLock`, the owning filter's lock.
#pragma once

#include <atomic>

#include "framework/filter_base.h"
#include "framework/media_type_record.h"
#include "platform/com/critical_section.h"
#include "platform/dshow/pin.h"
#include "platform/dshow/quality.h"

class PinBase : public UnknownBase, public IPin, public IQualityControl {
public:
    // `filter` and `pinLock` outlive the pin; the name is copied (no name when that fails).
    PinBase(FilterBase* filter, CriticalSection* pinLock, LPCWSTR name, PIN_DIRECTION direction);
    ~PinBase() override;

    // IPin and IQualityControl; everything else goes to UnknownBase.
    HRESULT InnerQueryInterface(REFIID iid, void** object) override;
    // Both go to the owning filter.
    ULONG InnerAddRef() override;
    ULONG InnerRelease() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Called on an output pin; the receiving pin gains a reference held while connected.
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
    // Called on an input pin by the connecting output pin, which gains a reference held
    // while connected.
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect() override;
    // *pin receives a reference owned by the caller, or null. No lock.
    HRESULT ConnectedTo(IPin** pin) override;
    // The copy's format block and pUnk are owned by the caller (ReleaseTypeBody).
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    // info->pFilter receives a reference owned by the caller. No lock.
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    // S_FALSE for a refused type, never a failure (E_POINTER without a type). No lock.
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT QueryInternalConnections(IPin** pins, ULONG* count) override;
    // No lock; input pins forward the segment.
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // The sink is kept without a reference.
    HRESULT SetSink(IQualityControl* sink) override;

    // Operations of the pin kinds and the concrete pins.
    virtual HRESULT Activate();
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT BeginRun(REFERENCE_TIME start);
    // S_OK accepts the type, anything else refuses it.
    virtual HRESULT VetMediaType(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type);
    virtual HRESULT VetConnect(IPin* pin);
    virtual HRESULT DropConnect() = 0;
    virtual HRESULT FinishConnect(IPin* peer);

    bool IsConnected() const { return peer != nullptr; }
    // The connected pin without a reference added, or null.
    IPin* Peer() const { return peer; }
    const AM_MEDIA_TYPE& MediaType() const { return mediaType; }
    FilterBase* OwnerFilter() const { return ownerFilter; }

protected:
    // The direction check: a pin of the same direction is refused.
    HRESULT VetDirection(IPin* pin);
    // Gives up the peer and its reference.
    void ClearPeer();

    LPWSTR pinName = nullptr;
    IPin* peer = nullptr;
    const PIN_DIRECTION direction;
    CriticalSection* const pinLock;
    // Written by the graph thread, read by the streaming thread.
    std::atomic<bool> runtimeError{false};
    FilterBase* const ownerFilter;
    IQualityControl* qualitySink = nullptr;
    MediaTypeRecord mediaType;

private:
    HRESULT NegotiateMediaType(IPin* receivePin, const AM_MEDIA_TYPE* type);
    HRESULT TryTypeList(IPin* receivePin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types);
    HRESULT TryConnection(IPin* receivePin, const AM_MEDIA_TYPE* type);
    // Sets the peer, adopts the type and completes both sides.
    HRESULT CompleteConnection(IPin* receivePin, const AM_MEDIA_TYPE* type);
};
