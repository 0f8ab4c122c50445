// IEnumPins over a FilterBase. It counts its own references (one at creation, owned by the
// creator) and holds one reference on the filter. It takes no lock and relies on the
// filter's pin version: when the set of pins changed it starts over at the first pin, and
// it never hands out a pin twice until Reset. One thread at a time.
#pragma once

#include <atomic>

#include "framework/pointer_list.h"
#include "platform/dshow/filter.h"

class FilterBase;

class PinEnumerator final : public IEnumPins {
public:
    // A new enumerator with one reference owned by the caller; a copy of `source`'s
    // position and memory when one is given. Null when memory is exhausted.
    static PinEnumerator* Create(FilterBase* filter, const PinEnumerator* source);

    // IEnumPins and IUnknown answer with the enumerator itself.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Each pin handed out carries one reference owned by the caller. VFW_E_ENUM_OUT_OF_SYNC for
    // a pin that is missing hands out nothing and leaves the enumerator where it stood.
    HRESULT Next(ULONG wanted, IPin** pins, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    // *copy receives a new enumerator with one reference, or null.
    HRESULT Clone(IEnumPins** copy) override;

private:
    PinEnumerator(FilterBase* filter, const PinEnumerator* source);
    ~PinEnumerator();

    bool OutOfSync() const;
    void Refresh();

    LONG position = 0;
    LONG pinCount = 0;
    FilterBase* const filter;
    LONG versionSeen = 0;
    std::atomic<LONG> refCount{1};
    PointerList returnedPins;
};
