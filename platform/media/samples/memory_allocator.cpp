/*
 * Lends fixed-size buffers cut from one block of memory. SetProperties settles the sizes, Commit
 * builds the block, the samples and a stack of free samples, GetBuffer pops from that stack and
 * ReleaseBuffer pushes back. One mutex guards the sizes, the flags and the stack, and a condition
 * variable links returning buffers and Decommit to callers that wait in GetBuffer.
 */
#include "platform/media/samples/memory_allocator.h"

#include <cassert>
#include <new>

#include "platform/dshow/errors.h"

namespace {

// Far above what any stream asks for, so that an absurd request fails cleanly instead of
// exhausting memory.
constexpr uint64_t kMaxCommitBytes = uint64_t{1} << 30;

// Works for any alignment above zero: 13 with alignment 16 gives 28 / 16 * 16 = 16, and 16 stays
// 16.
uint64_t RoundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

HRESULT MemoryAllocator::Create(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    MemoryAllocator* created = new (std::nothrow) MemoryAllocator();
    if (created == nullptr) return E_OUTOFMEMORY;
    // The object starts with one reference and a successful query adds the caller's. The Release
    // below drops the first, which destroys the object if the query failed.
    const HRESULT result = created->QueryInterface(iid, object);
    created->Release();
    return result;
}

MemoryAllocator::~MemoryAllocator() { assert(freeCount == sampleCount && "allocator destroyed with samples out"); }

HRESULT MemoryAllocator::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IMemAllocator) {
        *object = static_cast<IMemAllocator*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MemoryAllocator::AddRef() { return static_cast<ULONG>(++refCount); }

ULONG MemoryAllocator::Release() {
    const LONG left = --refCount;
    assert(left >= 0 && "allocator released more often than referenced");
    // From here only the local count may be used, since the members are gone after the delete.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT MemoryAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
    if (request == nullptr || actual == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> guard(lock);
    if (committed) return VFW_E_ALREADY_COMMITTED;
    // Changing the sizes frees the samples, which must not happen while a caller still holds one.
    if (freeCount != sampleCount) return VFW_E_BUFFERS_OUTSTANDING;
    const LONG alignment = request->cbAlign == 0 ? 1 : request->cbAlign;
    // A power of two shares no bit with the number below it: 16 & 15 is 0, but 12 & 11 is 8 and is
    // refused.
    if (alignment < 0 || (alignment & (alignment - 1)) != 0) return VFW_E_BADALIGN;
    const ALLOCATOR_PROPERTIES next = {request->cBuffers > 0 ? request->cBuffers : 1,
                                       request->cbBuffer > 0 ? request->cbBuffer : 1, alignment,
                                       request->cbPrefix > 0 ? request->cbPrefix : 0};
    // Asking again for the same sizes keeps the buffers, so the next Commit has nothing to
    // allocate.
    if (next.cBuffers != granted.cBuffers || next.cbBuffer != granted.cbBuffer || next.cbAlign != granted.cbAlign ||
        next.cbPrefix != granted.cbPrefix) {
        FreeBuffers();
        granted = next;
    }
    sized = true;
    *actual = granted;
    return S_OK;
}

HRESULT MemoryAllocator::GetProperties(ALLOCATOR_PROPERTIES* properties) {
    if (properties == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> guard(lock);
    *properties = granted;
    return S_OK;
}

HRESULT MemoryAllocator::Commit() {
    std::lock_guard<std::mutex> guard(lock);
    if (!sized) return VFW_E_SIZENOTSET;
    if (committed) return S_OK;
    // Samples left from an earlier Commit are reused. If allocation fails, `committed` stays false
    // and Commit can be tried again.
    if (samples == nullptr) RETURN_IF_FAILED(AllocateBuffers());
    committed = true;
    return S_OK;
}

HRESULT MemoryAllocator::AllocateBuffers() {
    const uint64_t alignment = static_cast<uint64_t>(granted.cbAlign);
    // The prefix sits in front of each buffer, and every buffer starts aligned.
    const uint64_t offset = RoundUp(static_cast<uint64_t>(granted.cbPrefix), alignment);
    // With prefix 4, size 100 and alignment 16, offset is 16 and stride is 116 rounded up to 128.
    // Four buffers then take 512 bytes, plus 15 spare so that the base can move up to an aligned
    // address.
    const uint64_t stride = RoundUp(offset + static_cast<uint64_t>(granted.cbBuffer), alignment);
    const auto count = static_cast<uint64_t>(granted.cBuffers);
    const uint64_t bytes = stride * count + alignment - 1;
    // The limit also covers the samples and the free stack. Even the largest LONG values give a
    // stride of at most 2^32 and a count below 2^31, so the sums fit in 64 bits.
    if (bytes + count * (sizeof(MediaSample) + sizeof(MediaSample*)) > kMaxCommitBytes) return E_OUTOFMEMORY;
    storage.reset(new (std::nothrow) BYTE[bytes]);
    samples.reset(new (std::nothrow) MediaSample[count]);
    freeSamples.reset(new (std::nothrow) MediaSample*[count]);
    // Dropping all three after a partial failure keeps the rule that null `samples` means nothing
    // is allocated.
    if (storage == nullptr || samples == nullptr || freeSamples == nullptr) {
        FreeBuffers();
        return E_OUTOFMEMORY;
    }
    const auto start = reinterpret_cast<uintptr_t>(storage.get());
    BYTE* const base = storage.get() + (RoundUp(start, alignment) - start);
    for (uint64_t i = 0; i < count; ++i) {
        samples[i].Bind(this, base + i * stride + offset, granted.cbBuffer);
        freeSamples[i] = &samples[i];
    }
    sampleCount = granted.cBuffers;
    freeCount = sampleCount;
    return S_OK;
}

void MemoryAllocator::FreeBuffers() {
    freeSamples.reset();
    samples.reset();
    storage.reset();
    sampleCount = 0;
    freeCount = 0;
}

HRESULT MemoryAllocator::Decommit() {
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the lock so that a waiter cannot check the old value and then sleep through
        // the notification. Buffers already out are untouched.
        committed = false;
    }
    bufferFreed.notify_all();
    return S_OK;
}

HRESULT MemoryAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD) {
    if (sample == nullptr) return E_POINTER;
    *sample = nullptr;
    MediaSample* taken = nullptr;
    {
        std::unique_lock<std::mutex> guard(lock);
        bufferFreed.wait(guard, [this] { return !committed || freeCount > 0; });
        // The wait ends for either reason, and decommitting wins even when buffers are free.
        if (!committed) return VFW_E_NOT_COMMITTED;
        // The free samples form a stack: with three free, index 2 goes out and `freeCount` becomes
        // 2.
        taken = freeSamples[--freeCount];
        taken->MarkHandedOut(true);
    }
    // Held by the sample until it comes back.
    AddRef();
    // Runs without the lock, as the sample is off the stack and no other GetBuffer call can take
    // it.
    taken->Prepare(start, stop);
    *sample = taken;
    return S_OK;
}

// Finds the sample by address alone, without dereferencing a pointer that may be foreign. The
// division rounds down, so an address inside an element still yields an index; the final
// comparison rejects it unless it is exactly that element's IMediaSample.
MediaSample* MemoryAllocator::OwnSample(IMediaSample* sample) const {
    if (sample == nullptr || samples == nullptr) return nullptr;
    const auto address = reinterpret_cast<uintptr_t>(sample);
    const auto first = reinterpret_cast<uintptr_t>(samples.get());
    if (address < first) return nullptr;
    const uintptr_t index = (address - first) / sizeof(MediaSample);
    if (index >= static_cast<uintptr_t>(sampleCount)) return nullptr;
    MediaSample* const own = &samples[index];
    return static_cast<IMediaSample*>(own) == sample ? own : nullptr;
}

HRESULT MemoryAllocator::ReleaseBuffer(IMediaSample* sample) {
    {
        std::lock_guard<std::mutex> guard(lock);
        MediaSample* const returned = OwnSample(sample);
        // Checked before the push, because a sample on the stack twice would go to two callers and
        // could run `freeCount` past the array.
        if (returned == nullptr || !returned->ReadyToReturn()) return E_INVALIDARG;
        returned->MarkHandedOut(false);
        returned->ClearMediaType();
        freeSamples[freeCount++] = returned;
    }
    // One buffer can serve only one waiter. The sample's reference is still held here, which keeps
    // the condition variable alive during the call.
    bufferFreed.notify_one();
    // The reference the sample held while it was out; may destroy the allocator.
    Release();
    return S_OK;
}
