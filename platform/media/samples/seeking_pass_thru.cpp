/*
 * Forwards seeking calls to the pin connected to the input pin. Each call goes through Upstream,
 * which looks up that pin afresh, so a reconnection takes effect at the next request. The
 * IMediaPosition methods fall back on this object's own IMediaSeeking methods and convert between
 * seconds and units. Init has to supply the input pin first.
 */
#include "platform/media/samples/seeking_pass_thru.h"

#include <cmath>
#include <new>

#include "platform/com/com_ptr.h"
#include "platform/dshow/errors.h"

namespace {

// Positions beyond this many seconds do not fit 100-nanosecond units in 64 bits.
constexpr double kMaxSeconds = 9.0e11;

// 15,000,000 units become 1.5 seconds.
REFTIME ToSeconds(LONGLONG units) { return static_cast<REFTIME>(units) / static_cast<REFTIME>(UNITS); }

}  // namespace

HRESULT SeekingPassThru::Create(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // An outer object needs the inner unknown to control this object's lifetime; any other
    // interface would send its reference counting to the outer object.
    if (outer != nullptr && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    SeekingPassThru* created = new (std::nothrow) SeekingPassThru(outer);
    if (created == nullptr) return E_OUTOFMEMORY;
    const HRESULT result = created->InnerQueryInterface(iid, object);
    // Deleted directly, because the public Release goes to the owner instead of this object.
    if (FAILED(result)) delete created;
    return result;
}

HRESULT SeekingPassThru::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_ISeekingPassThru) return HandOutInterface(static_cast<ISeekingPassThru*>(this), object);
    if (iid == IID_IMediaSeeking) return HandOutInterface(static_cast<IMediaSeeking*>(this), object);
    if (iid == IID_IMediaPosition) return HandOutInterface(static_cast<IMediaPosition*>(this), object);
    return UnknownBase::InnerQueryInterface(iid, object);
}

// Sending all three to the owner gives an aggregated object one identity and one reference count
// with its outer object.
HRESULT SeekingPassThru::QueryInterface(REFIID iid, void** object) { return Owner()->QueryInterface(iid, object); }
ULONG SeekingPassThru::AddRef() { return Owner()->AddRef(); }
ULONG SeekingPassThru::Release() { return Owner()->Release(); }

HRESULT SeekingPassThru::Init(BOOL, IPin* pin) {
    if (pin == nullptr) return E_POINTER;
    inputPin = pin;
    return S_OK;
}

HRESULT SeekingPassThru::Upstream(REFIID iid, void** face) {
    *face = nullptr;
    if (inputPin == nullptr) return E_UNEXPECTED;
    ComPtr<IPin> connected;
    RETURN_IF_FAILED(inputPin->ConnectedTo(connected.Put()));
    // Whatever error the query gives becomes E_NOTIMPL, so a seeking method does not answer with
    // E_NOINTERFACE. On success `face` keeps its own reference after `connected` lets go of the
    // pin.
    return FAILED(connected->QueryInterface(iid, face)) ? E_NOTIMPL : S_OK;
}

HRESULT SeekingPassThru::GetDuration(LONGLONG* duration) {
    ComPtr<IMediaSeeking> upstream;
    RETURN_IF_FAILED(Upstream(IID_IMediaSeeking, upstream.PutVoid()));
    return upstream->GetDuration(duration);
}

HRESULT SeekingPassThru::GetStopPosition(LONGLONG* stop) {
    ComPtr<IMediaSeeking> upstream;
    RETURN_IF_FAILED(Upstream(IID_IMediaSeeking, upstream.PutVoid()));
    return upstream->GetStopPosition(stop);
}

HRESULT SeekingPassThru::GetCurrentPosition(LONGLONG* current) {
    ComPtr<IMediaSeeking> upstream;
    RETURN_IF_FAILED(Upstream(IID_IMediaSeeking, upstream.PutVoid()));
    return upstream->GetCurrentPosition(current);
}

// The pointers go through unchanged, so whatever the upstream pin writes to them reaches the
// caller.
HRESULT SeekingPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
    ComPtr<IMediaSeeking> upstream;
    RETURN_IF_FAILED(Upstream(IID_IMediaSeeking, upstream.PutVoid()));
    return upstream->SetPositions(current, currentFlags, stop, stopFlags);
}

HRESULT SeekingPassThru::get_Duration(REFTIME* duration) {
    if (duration == nullptr) return E_POINTER;
    ComPtr<IMediaPosition> position;
    // Once the upstream pin has IMediaPosition its answer is final, even a failure. If the lookup
    // fails for lack of a connection, GetDuration below meets the same failure and returns its
    // code.
    if (SUCCEEDED(Upstream(IID_IMediaPosition, position.PutVoid()))) return position->get_Duration(duration);
    LONGLONG units = 0;
    RETURN_IF_FAILED(GetDuration(&units));
    *duration = ToSeconds(units);
    return S_OK;
}

HRESULT SeekingPassThru::put_CurrentPosition(REFTIME seconds) {
    // Keeps the conversion below within range: 9.0e11 seconds are 9.0e18 units, just under the
    // 64-bit limit of about 9.22e18. NaN and infinity are refused too, while negative positions in
    // range pass.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxSeconds) return E_INVALIDARG;
    ComPtr<IMediaPosition> position;
    if (SUCCEEDED(Upstream(IID_IMediaPosition, position.PutVoid()))) return position->put_CurrentPosition(seconds);
    // Rounds to the nearest unit, as a product such as 0.3 * UNITS may land just beside a whole
    // number.
    LONGLONG units = std::llround(seconds * static_cast<double>(UNITS));
    // Only the current position moves; the null stop goes with the flag that leaves the stop
    // position alone.
    return SetPositions(&units, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT SeekingPassThru::get_CurrentPosition(REFTIME* seconds) {
    if (seconds == nullptr) return E_POINTER;
    ComPtr<IMediaPosition> position;
    if (SUCCEEDED(Upstream(IID_IMediaPosition, position.PutVoid()))) return position->get_CurrentPosition(seconds);
    LONGLONG units = 0;
    // On failure the caller's `seconds` is left unwritten.
    RETURN_IF_FAILED(GetCurrentPosition(&units));
    *seconds = ToSeconds(units);
    return S_OK;
}
