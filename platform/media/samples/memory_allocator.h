// The platform memory allocator (CLSID_MemoryAllocator): a fixed set of aligned buffers,
// each wrapped in a MediaSample. SetProperties reports what it granted; Commit makes the
// buffers available (allocating them the first time after a change of properties);
// GetBuffer waits until a buffer is free; Decommit makes waiting and later GetBuffer calls
// fail at once until the next Commit. Buffers are kept until the properties change or the
// allocator goes. Every sample handed out holds a reference on the allocator, so the
// allocator outlives its outstanding samples. All methods are thread-safe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/dshow/allocator.h"
#include "platform/media/samples/detail/media_sample.h"

class MemoryAllocator final : public IMemAllocator {
public:
    // The class creator: no aggregation (CLASS_E_NOAGGREGATION with an outer object).
    static HRESULT Create(IUnknown* outer, REFIID iid, void** object);

    // IUnknown and IMemAllocator.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // At least one buffer of at least one byte, an alignment that is a power of two (0
    // counts as 1, anything else is VFW_E_BADALIGN). VFW_E_ALREADY_COMMITTED while
    // committed, VFW_E_BUFFERS_OUTSTANDING while samples are out.
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) override;
    // VFW_E_SIZENOTSET before SetProperties; E_OUTOFMEMORY when the buffers cannot be had.
    HRESULT Commit() override;
    // Wakes every waiting GetBuffer with VFW_E_NOT_COMMITTED.
    HRESULT Decommit() override;
    // Waits for a free buffer; VFW_E_NOT_COMMITTED when decommitted. The flags are not
    // acted on. *sample receives one reference owned by the caller, or null.
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) override;
    // Takes back a sample of this allocator whose last reference went (E_INVALIDARG for any
    // other sample).
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

private:
    MemoryAllocator() = default;
    ~MemoryAllocator();

    // Under `lock`.
    HRESULT AllocateBuffers();
    void FreeBuffers();
    MediaSample* OwnSample(IMediaSample* sample) const;

    std::atomic<LONG> refCount{1};
    std::mutex lock;
    std::condition_variable bufferFreed;
    ALLOCATOR_PROPERTIES granted{};
    bool sized = false;
    bool committed = false;
    // The buffers for `granted`, null until the first Commit after a change.
    std::unique_ptr<BYTE[]> storage;
    std::unique_ptr<MediaSample[]> samples;
    std::unique_ptr<MediaSample*[]> freeSamples;
    LONG sampleCount = 0;
    LONG freeCount = 0;
};
