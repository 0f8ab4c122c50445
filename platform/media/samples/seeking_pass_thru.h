// The platform seeking pass-through (CLSID_SeekingPassThru). Aggregated in an output pin,
// it answers IMediaSeeking and IMediaPosition for that pin by passing every request to the
// pin connected to the filter's input pin, so that seeking requests arriving from
// downstream reach the upstream filter. IMediaPosition requests go to the upstream pin's
// IMediaPosition, or, when it has none, to its IMediaSeeking in 100-nanosecond units.
// Without Init every request fails with E_UNEXPECTED; with an unconnected input pin with
// VFW_E_NOT_CONNECTED; when the upstream pin answers neither interface with E_NOTIMPL.
// Any thread: it keeps no state of its own besides the input pin.
#pragma once

#include "framework/unknown_base.h"
#include "platform/dshow/seeking.h"

class SeekingPassThru final : public UnknownBase,
                              public ISeekingPassThru,
                              public IMediaSeeking,
                              public IMediaPosition {
public:
    // The class creator. With an outer object only IID_IUnknown may be asked for, and
    // *object receives the inner unknown.
    static HRESULT Create(IUnknown* outer, REFIID iid, void** object);

    // ISeekingPassThru, IMediaSeeking and IMediaPosition; everything else goes to
    // UnknownBase.
    HRESULT InnerQueryInterface(REFIID iid, void** object) override;

    // Forwarded to the owner.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // `pin` is the filter's input pin, kept without a reference: the owning pin's filter
    // holds it. The renderer flag makes no difference: a renderer's requests go upstream
    // the same way.
    HRESULT Init(BOOL supportRendering, IPin* pin) override;

    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;

    HRESULT get_Duration(REFTIME* duration) override;
    // E_INVALIDARG for a position that is not a finite number of seconds in range.
    HRESULT put_CurrentPosition(REFTIME position) override;
    HRESULT get_CurrentPosition(REFTIME* position) override;

private:
    explicit SeekingPassThru(IUnknown* outer) : UnknownBase(outer) {}
    ~SeekingPassThru() override = default;

    // The interface `iid` of the pin connected to the input pin, with a reference owned by
    // the caller.
    HRESULT Upstream(REFIID iid, void** face);

    IPin* inputPin = nullptr;
};
