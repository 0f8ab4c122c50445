/*
 * Wraps real samples and allocators in objects that answer only IUnknown and one basic interface,
 * which hides whatever else the real ones offer. The allocator wrapper gets a sample from its
 * inner allocator, wraps it and drops its own reference, so the wrapper alone keeps that reference
 * alive. The last Release of a wrapper deletes it, and its destructor releases the inner object.
 */
#include "tests/framework/support/plain_sample.h"

PlainSample* PlainSample::Wrap(IMediaSample* inner) { return new PlainSample(inner, false); }

PlainSample* PlainSample::WrapClaimingEmptyType(IMediaSample* inner) { return new PlainSample(inner, true); }

HRESULT PlainSample::GetMediaType(AM_MEDIA_TYPE** type) {
    if (!claimsEmptyType) return inner->GetMediaType(type);
    *type = nullptr;
    return S_OK;
}

HRESULT PlainSample::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IMediaSample) {
        *object = static_cast<IMediaSample*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG PlainSample::AddRef() { return ++refCount; }

ULONG PlainSample::Release() {
    // The decision uses the value of the decrement itself; reading refCount again could see
    // another thread's change.
    const ULONG left = --refCount;
    if (left == 0) delete this;
    return left;
}

PlainAllocator* PlainAllocator::Wrap(IMemAllocator* inner) { return new PlainAllocator(inner); }

HRESULT PlainAllocator::QueryInterface(REFIID iid, void** object) {
    if (iid == IID_IUnknown || iid == IID_IMemAllocator) {
        *object = static_cast<IMemAllocator*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG PlainAllocator::AddRef() { return ++refCount; }

ULONG PlainAllocator::Release() {
    const ULONG left = --refCount;
    if (left == 0) delete this;
    return left;
}

HRESULT PlainAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) {
    IMediaSample* real = nullptr;
    const HRESULT result = inner->GetBuffer(&real, start, stop, flags);
    *sample = nullptr;
    if (FAILED(result)) return result;
    *sample = PlainSample::Wrap(real);
    // Wrap has taken its own reference, so the one from GetBuffer goes back; otherwise the inner
    // sample's count would never reach zero.
    real->Release();
    return result;
}
