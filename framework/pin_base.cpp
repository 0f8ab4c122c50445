/*
 * Runs both sides of the connection protocol. Connect passes through NegotiateMediaType,
 * TryTypeList and TryConnection to CompleteConnection, which calls ReceiveConnection on the other
 * pin. Derived pins take part through VetConnect, VetMediaType, AdoptMediaType and FinishConnect,
 * and DropConnect undoes their share after a failed attempt. A non-null peer is what counts as
 * connected; it and mediaType change under pinLock while the filter is stopped.
 */
#include "framework/pin_base.h"

#include "framework/task_string.h"
#include "platform/com/task_memory.h"
#include "platform/com/wide_string.h"
#include "platform/dshow/errors.h"

namespace {

// The refusals that say nothing specific about the type or the pin.
bool IsGenericRefusal(HRESULT result) {
    return result == E_FAIL || result == E_INVALIDARG || result == VFW_E_TYPE_NOT_ACCEPTED;
}

// What a refused type is reported as: success codes other than S_OK, E_FAIL and
// E_INVALIDARG become VFW_E_TYPE_NOT_ACCEPTED; specific failures stay.
HRESULT AsTypeRefusal(HRESULT result) {
    // S_FALSE from VetMediaType is a refusal but passes SUCCEEDED, so without this step a caller
    // would take it for a connection. E_OUTOFMEMORY, for example, is reported as it is.
    if (SUCCEEDED(result) || result == E_FAIL || result == E_INVALIDARG) return VFW_E_TYPE_NOT_ACCEPTED;
    return result;
}

}  // namespace

PinBase::PinBase(FilterBase* filter, CriticalSection* pinLock, LPCWSTR name, PIN_DIRECTION direction)
    : UnknownBase(nullptr), direction(direction), pinLock(pinLock), ownerFilter(filter) {
    // Without memory for the copy the pin simply has no name.
    if (name != nullptr) DuplicateTaskString(name, &pinName);
}

PinBase::~PinBase() { CoTaskMemFree(pinName); }

HRESULT PinBase::InnerQueryInterface(REFIID iid, void** object) {
    // The pin has several interface bases, and the cast selects the one whose address the caller
    // receives.
    if (iid == IID_IPin) return HandOutInterface(static_cast<IPin*>(this), object);
    if (iid == IID_IQualityControl) return HandOutInterface(static_cast<IQualityControl*>(this), object);
    return UnknownBase::InnerQueryInterface(iid, object);
}

ULONG PinBase::InnerAddRef() { return ownerFilter->FilterInterface()->AddRef(); }
ULONG PinBase::InnerRelease() { return ownerFilter->FilterInterface()->Release(); }

HRESULT PinBase::QueryInterface(REFIID iid, void** object) { return Owner()->QueryInterface(iid, object); }
ULONG PinBase::AddRef() { return Owner()->AddRef(); }
ULONG PinBase::Release() { return Owner()->Release(); }

HRESULT PinBase::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) {
    if (receivePin == nullptr) return E_POINTER;
    // Taken before the two checks, so that no other call under this lock can connect the pin
    // between the check and the negotiation.
    CriticalSectionLock lock(*pinLock);
    if (peer != nullptr) return VFW_E_ALREADY_CONNECTED;
    if (ownerFilter->CurrentState() != State_Stopped) return VFW_E_NOT_STOPPED;
    const HRESULT result = NegotiateMediaType(receivePin, type);
    if (FAILED(result)) {
        // TryConnection may already have dropped its attempt, so DropConnect can run twice in a
        // row and overrides must accept having nothing left to give back.
        DropConnect();
        return result;
    }
    return S_OK;
}

HRESULT PinBase::NegotiateMediaType(IPin* receivePin, const AM_MEDIA_TYPE* type) {
    // A complete type is tried alone, with no fallback to the lists. The subtype plays no part in
    // this test, so a type with only its subtype unset also goes this way.
    if (type != nullptr && !IsPartial(*type)) return TryConnection(receivePin, type);
    HRESULT remembered = VFW_E_NO_ACCEPTABLE_TYPES;
    // The receiving pin's preferences first, then this pin's own.
    for (int pass = 0; pass < 2; ++pass) {
        IEnumMediaTypes* types = nullptr;
        const HRESULT got = pass == 0 ? receivePin->EnumMediaTypes(&types) : EnumMediaTypes(&types);
        // A pin that cannot list its types is skipped. If that happens in both passes, the result
        // is the initial VFW_E_NO_ACCEPTABLE_TYPES.
        if (FAILED(got) || types == nullptr) continue;
        const HRESULT result = TryTypeList(receivePin, type, types);
        types->Release();
        if (SUCCEEDED(result)) return S_OK;
        // A pass that found nothing acceptable keeps a specific failure of an earlier pass.
        if (!IsGenericRefusal(result) && result != VFW_E_NO_ACCEPTABLE_TYPES) remembered = result;
    }
    return remembered;
}

HRESULT PinBase::TryTypeList(IPin* receivePin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types) {
    RETURN_IF_FAILED(types->Reset());
    HRESULT remembered = S_OK;
    for (;;) {
        AM_MEDIA_TYPE* candidate = nullptr;
        // The count pointer may be null because one type is requested. S_FALSE marks the end of
        // the list, and a failing enumerator ends the loop the same way.
        if (types->Next(1, &candidate, nullptr) != S_OK || candidate == nullptr) {
            return remembered != S_OK ? remembered : VFW_E_NO_ACCEPTABLE_TYPES;
        }
        HRESULT attempt = VFW_E_NO_ACCEPTABLE_TYPES;
        if (partial == nullptr || MatchesPattern(*candidate, *partial)) attempt = TryConnection(receivePin, candidate);
        if (FAILED(attempt) && !IsGenericRefusal(attempt) && remembered == S_OK) remembered = attempt;
        // The candidate is freed whether or not it was accepted, since the base AdoptMediaType
        // keeps a copy of its own.
        DestroyTaskType(candidate);
        // Any success means the pins are connected: trying further types on a connected
        // pin would tear down the connection on one side only.
        if (SUCCEEDED(attempt)) return S_OK;
    }
}

HRESULT PinBase::TryConnection(IPin* receivePin, const AM_MEDIA_TYPE* type) {
    // Repeated for each candidate, because the DropConnect after a failed attempt gives back what
    // VetConnect obtained, such as an output pin's peerInput.
    HRESULT result = VetConnect(receivePin);
    if (FAILED(result)) {
        DropConnect();
        return result;
    }
    result = VetMediaType(type);
    // The comparison is with S_OK exactly, so other success codes refuse the type.
    result = result == S_OK ? CompleteConnection(receivePin, type) : AsTypeRefusal(result);
    if (SUCCEEDED(result)) return result;
    DropConnect();
    // Does nothing when the type was refused before a peer was set.
    ClearPeer();
    return result;
}

HRESULT PinBase::CompleteConnection(IPin* receivePin, const AM_MEDIA_TYPE* type) {
    // Connected before the other side completes, which may ask this pin about it.
    peer = receivePin;
    peer->AddRef();
    // A failure from here on returns with the peer still set; TryConnection clears it.
    RETURN_IF_FAILED(AdoptMediaType(type));
    RETURN_IF_FAILED(receivePin->ReceiveConnection(static_cast<IPin*>(this), type));
    const HRESULT result = FinishConnect(receivePin);
    // By now the other pin has completed its side, and the cleanup in TryConnection resets this
    // pin alone. When ReceiveConnection itself fails, the other pin has already undone its part
    // and needs no call.
    if (FAILED(result)) receivePin->Disconnect();
    return result;
}

HRESULT PinBase::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
    if (connector == nullptr || type == nullptr) return E_POINTER;
    // When the call comes from CompleteConnection, the connecting pin's lock is already held, so
    // both filters' locks are held from here on.
    CriticalSectionLock lock(*pinLock);
    if (peer != nullptr) return VFW_E_ALREADY_CONNECTED;
    if (ownerFilter->CurrentState() != State_Stopped) return VFW_E_NOT_STOPPED;
    HRESULT result = VetConnect(connector);
    if (FAILED(result)) {
        DropConnect();
        return result;
    }
    result = VetMediaType(type);
    if (result != S_OK) {
        DropConnect();
        return AsTypeRefusal(result);
    }
    peer = connector;
    peer->AddRef();
    // The type is adopted before FinishConnect, so that an override of the latter can rely on
    // mediaType.
    result = AdoptMediaType(type);
    if (SUCCEEDED(result)) result = FinishConnect(connector);
    if (SUCCEEDED(result)) return S_OK;
    ClearPeer();
    DropConnect();
    return result;
}

HRESULT PinBase::Disconnect() {
    CriticalSectionLock lock(*pinLock);
    if (ownerFilter->CurrentState() != State_Stopped) return VFW_E_NOT_STOPPED;
    // Being unconnected is a success code, so disconnecting twice does no harm. The state is
    // tested first: a filter that is not stopped gets VFW_E_NOT_STOPPED even for an unconnected
    // pin.
    if (peer == nullptr) return S_FALSE;
    RETURN_IF_FAILED(DropConnect());
    // This side alone lets go; the other pin keeps its peer until its own Disconnect is called.
    ClearPeer();
    return S_OK;
}

void PinBase::ClearPeer() {
    if (peer == nullptr) return;
    peer->Release();
    peer = nullptr;
}

HRESULT PinBase::ConnectedTo(IPin** pin) {
    if (pin == nullptr) return E_POINTER;
    // Read once, so that the null test, the returned pointer and the added reference concern the
    // same pin.
    IPin* const current = peer;
    *pin = current;
    if (current == nullptr) return VFW_E_NOT_CONNECTED;
    current->AddRef();
    return S_OK;
}

HRESULT PinBase::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    CriticalSectionLock lock(*pinLock);
    if (peer == nullptr) {
        // Leaves a record without format block or pUnk, so the caller can release it the same way
        // as after success.
        InitDefault(type);
        return VFW_E_NOT_CONNECTED;
    }
    // A failed copy leaves no format block and no pUnk in *type.
    return DeepCopyType(type, &mediaType);
}

HRESULT PinBase::QueryPinInfo(PIN_INFO* info) {
    if (info == nullptr) return E_POINTER;
    info->pFilter = ownerFilter->FilterInterface();
    info->pFilter->AddRef();
    // Names longer than MAX_PIN_NAME - 1 characters are cut to leave room for the terminator.
    lstrcpynW(info->achName, pinName, MAX_PIN_NAME);
    info->dir = direction;
    return S_OK;
}

HRESULT PinBase::QueryDirection(PIN_DIRECTION* result) {
    if (result == nullptr) return E_POINTER;
    *result = direction;
    return S_OK;
}

HRESULT PinBase::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    const HRESULT result = VetMediaType(type);
    return FAILED(result) ? S_FALSE : result;
}

HRESULT PinBase::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

HRESULT PinBase::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) { return S_OK; }

HRESULT PinBase::SetSink(IQualityControl* sink) {
    CriticalSectionLock lock(*pinLock);
    qualitySink = sink;
    return S_OK;
}

HRESULT PinBase::Activate() { return S_OK; }

HRESULT PinBase::BeginRun(REFERENCE_TIME) { return S_OK; }

// The old type is released before the copy is made, so a failure does not bring it back.
HRESULT PinBase::AdoptMediaType(const AM_MEDIA_TYPE* type) { return AssignFrom(&mediaType, type); }

HRESULT PinBase::VetConnect(IPin* pin) { return VetDirection(pin); }

HRESULT PinBase::VetDirection(IPin* pin) {
    // A pin that cannot say its direction is not refused here.
    PIN_DIRECTION other = PINDIR_INPUT;
    if (FAILED(pin->QueryDirection(&other))) return S_OK;
    // An output pin offered another output pin gets VFW_E_INVALID_DIRECTION; offered an input pin,
    // it gets S_OK.
    return other == direction ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT PinBase::FinishConnect(IPin*) { return S_OK; }
