// A buffer of a MemoryAllocator with its times, flags, media times and optional new media
// type. The allocator creates and destroys its samples; GetBuffer hands one out with one
// reference, and its last Release returns it to the allocator. Whoever holds a sample uses
// it from one thread at a time; its reference count is atomic.
#pragma once

#include <atomic>

#include "platform/dshow/media_sample.h"

class MemoryAllocator;

class MediaSample final : public IMediaSample2 {
public:
    MediaSample() = default;
    // Frees the sample's media type.
    ~MediaSample();
    MediaSample(const MediaSample&) = delete;
    MediaSample& operator=(const MediaSample&) = delete;

    // Gives the sample its buffer of `size` bytes; the allocator owns both.
    void Bind(MemoryAllocator* owner, BYTE* buffer, LONG size);
    // Readies a sample that is being handed out: one reference, no data, no flags, the
    // given times (when `start` is given).
    void Prepare(REFERENCE_TIME* start, REFERENCE_TIME* stop);
    // Drops the media type when the sample goes back to its allocator.
    void ClearMediaType();
    // Under the allocator's lock: whether the sample is out, and whether it is out with no
    // reference left.
    void MarkHandedOut(bool out) { handedOut = out; }
    bool ReadyToReturn() const { return handedOut && refCount.load() == 0; }

    // IUnknown, IMediaSample and IMediaSample2.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // The last Release returns the sample to its allocator.
    ULONG Release() override;

    HRESULT GetPointer(BYTE** buffer) override;
    LONG GetSize() override;
    // VFW_E_SAMPLE_TIME_NOT_SET without times; VFW_S_NO_STOP_TIME with a start only.
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT IsSyncPoint() override;
    HRESULT SetSyncPoint(BOOL value) override;
    HRESULT IsPreroll() override;
    HRESULT SetPreroll(BOOL value) override;
    LONG GetActualDataLength() override;
    // VFW_E_BUFFER_OVERFLOW above the size, E_INVALIDARG below 0; nothing changes then.
    HRESULT SetActualDataLength(LONG length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT IsDiscontinuity() override;
    HRESULT SetDiscontinuity(BOOL value) override;
    // VFW_E_MEDIA_TIME_NOT_SET without media times.
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) override;
    // A null start clears the media times.
    HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) override;

    // Copies at most the whole AM_SAMPLE2_PROPERTIES; cbData receives the bytes copied.
    HRESULT GetProperties(DWORD size, BYTE* properties) override;
    // Takes the first `size` bytes, never the buffer fields, and a copy of a new type when
    // the type-changed flag is set. An actual length that does not fit the buffer fails
    // with VFW_E_BUFFER_OVERFLOW and changes nothing.
    HRESULT SetProperties(DWORD size, const BYTE* properties) override;

private:
    void SetFlag(DWORD flag, BOOL value);
    HRESULT FlagResult(DWORD flag) const;

    MemoryAllocator* allocator = nullptr;
    std::atomic<LONG> refCount{0};
    // pMediaType is task memory owned by the sample, set exactly when
    // AM_SAMPLE_TYPECHANGED is.
    AM_SAMPLE2_PROPERTIES props{};
    LONGLONG mediaStart = 0;
    LONGLONG mediaStop = 0;
    bool mediaTimeValid = false;
    bool handedOut = false;
};
