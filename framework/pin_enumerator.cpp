/*
 * Hands out a filter's pins by index, each with a reference, and remembers them in returnedPins.
 * Next, Skip and Clone first compare the filter's pin version with the one last seen: on a
 * mismatch Next starts over at index 0, while Skip and Clone fail and change nothing. Starting
 * over keeps the memory, so pins already handed out are passed over.
 */
#include "framework/pin_enumerator.h"

#include <new>

#include "framework/filter_base.h"
#include "framework/pin_base.h"
#include "platform/dshow/errors.h"

PinEnumerator* PinEnumerator::Create(FilterBase* filter, const PinEnumerator* source) {
    return new (std::nothrow) PinEnumerator(filter, source);
}

PinEnumerator::PinEnumerator(FilterBase* filter, const PinEnumerator* source) : filter(filter) {
    // Taken before the branch, so a clone holds its own reference and the destructor's Release
    // matches in both cases.
    filter->FilterInterface()->AddRef();
    if (source == nullptr) {
        versionSeen = filter->CurrentPinVersion();
        pinCount = filter->PinCount();
        return;
    }
    position = source->position;
    pinCount = source->pinCount;
    // The version comes from the source, not the filter, so the copied position and count stay
    // tied to the pin set they belong to and a later check still notices a change.
    versionSeen = source->versionSeen;
    returnedPins.AppendAll(source->returnedPins);
}

PinEnumerator::~PinEnumerator() { filter->FilterInterface()->Release(); }

HRESULT PinEnumerator::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IEnumPins || iid == IID_IUnknown) {
        *object = static_cast<IEnumPins*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG PinEnumerator::AddRef() { return static_cast<ULONG>(++refCount); }

ULONG PinEnumerator::Release() {
    const LONG left = --refCount;
    // The count is returned from the local, because no member may be touched after the delete.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

bool PinEnumerator::OutOfSync() const { return filter->CurrentPinVersion() != versionSeen; }

void PinEnumerator::Refresh() {
    versionSeen = filter->CurrentPinVersion();
    pinCount = filter->PinCount();
    position = 0;
}

HRESULT PinEnumerator::Next(ULONG wanted, IPin** pins, ULONG* fetched) {
    if (pins == nullptr) return E_POINTER;
    if (fetched != nullptr) {
        *fetched = 0;
    } else if (wanted > 1) {
        return E_INVALIDARG;
    }
    if (OutOfSync()) Refresh();
    const auto left = static_cast<ULONG>(pinCount - position);
    ULONG n = left < wanted ? left : wanted;
    if (n == 0) return S_FALSE;
    ULONG count = 0;
    const LONG startPosition = position;
    const size_t returnedBefore = returnedPins.Count();
    // n counts pins still to hand out, not indices visited, so a pin passed over does not use it
    // up. With pins A, B, C, A already returned, position 0 and wanted 2, A is passed over and B
    // and C fill the array: S_OK. With wanted 3 the count ends at 2: S_FALSE.
    while (n != 0 && position < pinCount) {
        PinBase* pin = filter->PinAt(position++);
        if (pin == nullptr) {
            // The caller gets nothing from a failed call, so it keeps no reference either.
            for (ULONG i = 0; i < count; ++i) {
                pins[i]->Release();
                pins[i] = nullptr;
            }
            position = startPosition;
            // Position and memory go back together; otherwise a retry would pass over pins the
            // caller never received.
            returnedPins.Truncate(returnedBefore);
            return VFW_E_ENUM_OUT_OF_SYNC;
        }
        if (returnedPins.Contains(pin)) continue;
        pins[count] = pin;
        pin->AddRef();
        ++count;
        returnedPins.Append(pin);
        --n;
    }
    if (fetched != nullptr) *fetched = count;
    return count == wanted ? S_OK : S_FALSE;
}

HRESULT PinEnumerator::Skip(ULONG count) {
    if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
    // Skipping too far moves nothing: with 3 pins and position 1, Skip(3) returns S_FALSE and
    // position stays 1.
    if (count > static_cast<ULONG>(pinCount - position)) return S_FALSE;
    position += static_cast<LONG>(count);
    return S_OK;
}

HRESULT PinEnumerator::Reset() {
    Refresh();
    returnedPins.Clear();
    return S_OK;
}

HRESULT PinEnumerator::Clone(IEnumPins** copy) {
    if (copy == nullptr) return E_POINTER;
    *copy = nullptr;
    if (OutOfSync()) return VFW_E_ENUM_OUT_OF_SYNC;
    *copy = Create(filter, this);
    return *copy == nullptr ? E_OUTOFMEMORY : S_OK;
}
