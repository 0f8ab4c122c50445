// The graph's reference clock when no filter provides one: the monotonic system clock, in
// REFERENCE_TIME units from an arbitrary origin.
#pragma once

#include <atomic>

#include "platform/dshow/filter.h"

class SystemClock final : public IReferenceClock {
public:
    // A new clock with one reference owned by the caller.
    static SystemClock* Create() { return new SystemClock; }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Any thread.
    HRESULT GetTime(REFERENCE_TIME* time) override;

private:
    SystemClock() = default;
    ~SystemClock() = default;
    std::atomic<ULONG> refCount{1};
};
