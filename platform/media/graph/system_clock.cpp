/*
 * A reference-counted clock that reads the steady clock and deletes itself on its last Release.
 */
#include "platform/media/graph/detail/system_clock.h"

#include <chrono>

HRESULT SystemClock::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IReferenceClock) {
        *object = static_cast<IReferenceClock*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG SystemClock::AddRef() { return ++refCount; }

ULONG SystemClock::Release() {
    const ULONG left = --refCount;
    if (left == 0) delete this;
    return left;
}

HRESULT SystemClock::GetTime(REFERENCE_TIME* time) {
    if (time == nullptr) return E_POINTER;
    // The steady clock never runs backwards when the time of day is changed. Dividing nanoseconds
    // by 100 gives reference time units: 1,000,000,000 ns become 10,000,000, which is one second.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    *time = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return S_OK;
}
