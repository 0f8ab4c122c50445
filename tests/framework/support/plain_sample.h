// Samples that answer only IMediaSample, not IMediaSample2: wrappers around real samples,
// so that the framework's paths for plain samples can be driven with real buffers.
#pragma once

#include <atomic>

#include "platform/dshow/allocator.h"

// Forwards every IMediaSample call to the wrapped sample, whose reference it holds until
// its own last Release.
class PlainSample final : public IMediaSample {
public:
    // One reference owned by the caller; takes its own reference on `inner`.
    static PlainSample* Wrap(IMediaSample* inner);
    // The same, but GetMediaType claims a new type (S_OK) and gives none: a broken sample.
    static PlainSample* WrapClaimingEmptyType(IMediaSample* inner);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetPointer(BYTE** buffer) override { return inner->GetPointer(buffer); }
    LONG GetSize() override { return inner->GetSize(); }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override { return inner->GetTime(start, stop); }
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override { return inner->SetTime(start, stop); }
    HRESULT IsSyncPoint() override { return inner->IsSyncPoint(); }
    HRESULT SetSyncPoint(BOOL value) override { return inner->SetSyncPoint(value); }
    HRESULT IsPreroll() override { return inner->IsPreroll(); }
    HRESULT SetPreroll(BOOL value) override { return inner->SetPreroll(value); }
    LONG GetActualDataLength() override { return inner->GetActualDataLength(); }
    HRESULT SetActualDataLength(LONG length) override { return inner->SetActualDataLength(length); }
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override { return inner->SetMediaType(type); }
    HRESULT IsDiscontinuity() override { return inner->IsDiscontinuity(); }
    HRESULT SetDiscontinuity(BOOL value) override { return inner->SetDiscontinuity(value); }
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) override { return inner->GetMediaTime(start, stop); }
    HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) override { return inner->SetMediaTime(start, stop); }

private:
    PlainSample(IMediaSample* inner, bool claimsEmptyType) : inner(inner), claimsEmptyType(claimsEmptyType) {
        inner->AddRef();
    }
    ~PlainSample() { inner->Release(); }

    IMediaSample* const inner;
    const bool claimsEmptyType;
    std::atomic<ULONG> refCount{1};
};

// An allocator whose GetBuffer hands out PlainSample wrappers of another allocator's
// samples; everything else is forwarded.
class PlainAllocator final : public IMemAllocator {
public:
    // One reference owned by the caller; takes its own reference on `inner`.
    static PlainAllocator* Wrap(IMemAllocator* inner);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
        return inner->SetProperties(request, actual);
    }
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) override { return inner->GetProperties(properties); }
    HRESULT Commit() override { return inner->Commit(); }
    HRESULT Decommit() override { return inner->Decommit(); }
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
    HRESULT ReleaseBuffer(IMediaSample*) override { return E_NOTIMPL; }

private:
    explicit PlainAllocator(IMemAllocator* inner) : inner(inner) { inner->AddRef(); }
    ~PlainAllocator() { inner->Release(); }

    IMemAllocator* const inner;
    std::atomic<ULONG> refCount{1};
};
