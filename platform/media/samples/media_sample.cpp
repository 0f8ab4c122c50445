/*
 * Implements a reusable media buffer whose state lives mostly in one AM_SAMPLE2_PROPERTIES record,
 * so the single getters and setters and the bulk property calls see the same values. The allocator
 * binds the buffer once, then prepares the sample for each use; the last Release gives it back
 * instead of deleting it. Flags in the record tell which times are valid and whether a media type
 * is attached. Types are deep-copied on the way in and out, except in GetProperties, which exposes
 * the sample's own pointer.
 */
#include "platform/media/samples/detail/media_sample.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "framework/media_type_record.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"
#include "platform/media/samples/memory_allocator.h"

namespace {

// A copy of `source` that is itself task memory; null when memory is exhausted.
AM_MEDIA_TYPE* CopyToTaskType(const AM_MEDIA_TYPE& source) {
    auto* copy = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (copy == nullptr) return nullptr;
    if (FAILED(DeepCopyType(copy, &source))) {
        // Only the outer block is freed here, as the deep copy into it did not succeed.
        CoTaskMemFree(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

MediaSample::~MediaSample() { DestroyTaskType(props.pMediaType); }

void MediaSample::Bind(MemoryAllocator* owner, BYTE* buffer, LONG size) {
    allocator = owner;
    props.pbBuffer = buffer;
    props.cbBuffer = size;
}

void MediaSample::Prepare(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    refCount = 1;
    props.dwTypeSpecificFlags = 0;
    // This also clears AM_SAMPLE_TYPECHANGED without freeing a type, so ClearMediaType must have
    // run since the last use to keep flag and pointer in step.
    props.dwSampleFlags = 0;
    props.lActual = 0;
    props.dwStreamId = AM_STREAM_MEDIA;
    mediaTimeValid = false;
    // Comes after the flags are zeroed, since it sets the time flags; a null start leaves the
    // sample without times.
    SetTime(start, stop);
}

void MediaSample::ClearMediaType() {
    DestroyTaskType(props.pMediaType);
    props.pMediaType = nullptr;
    props.dwSampleFlags &= ~AM_SAMPLE_TYPECHANGED;
}

HRESULT MediaSample::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IMediaSample || iid == IID_IMediaSample2) {
        *object = static_cast<IMediaSample2*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MediaSample::AddRef() { return static_cast<ULONG>(++refCount); }

ULONG MediaSample::Release() {
    const LONG left = --refCount;
    assert(left >= 0 && "sample released more often than referenced");
    // The allocator may reuse or destroy the sample at once: nothing of it is touched after.
    if (left == 0) allocator->ReleaseBuffer(this);
    return static_cast<ULONG>(left);
}

HRESULT MediaSample::GetPointer(BYTE** buffer) {
    if (buffer == nullptr) return E_POINTER;
    *buffer = props.pbBuffer;
    return S_OK;
}

LONG MediaSample::GetSize() { return props.cbBuffer; }

HRESULT MediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    if (start == nullptr || stop == nullptr) return E_POINTER;
    if ((props.dwSampleFlags & AM_SAMPLE_TIMEVALID) == 0) return VFW_E_SAMPLE_TIME_NOT_SET;
    *start = props.tStart;
    // With only a start the stop is made up as one unit later: start 500 gives stop 501.
    // VFW_S_NO_STOP_TIME is a success code, so callers must compare it to notice.
    if ((props.dwSampleFlags & AM_SAMPLE_STOPVALID) == 0) {
        *stop = props.tStart + 1;
        return VFW_S_NO_STOP_TIME;
    }
    *stop = props.tStop;
    return S_OK;
}

HRESULT MediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    // Both flags are dropped first, so that setting a start alone does not leave an older stop
    // time valid.
    props.dwSampleFlags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
    if (start == nullptr) return S_OK;
    props.tStart = *start;
    props.dwSampleFlags |= AM_SAMPLE_TIMEVALID;
    if (stop != nullptr) {
        props.tStop = *stop;
        props.dwSampleFlags |= AM_SAMPLE_STOPVALID;
    }
    return S_OK;
}

void MediaSample::SetFlag(DWORD flag, BOOL value) {
    if (value) {
        props.dwSampleFlags |= flag;
    } else {
        props.dwSampleFlags &= ~flag;
    }
}

HRESULT MediaSample::FlagResult(DWORD flag) const { return (props.dwSampleFlags & flag) != 0 ? S_OK : S_FALSE; }

HRESULT MediaSample::IsSyncPoint() { return FlagResult(AM_SAMPLE_SPLICEPOINT); }

HRESULT MediaSample::SetSyncPoint(BOOL value) {
    SetFlag(AM_SAMPLE_SPLICEPOINT, value);
    return S_OK;
}

HRESULT MediaSample::IsPreroll() { return FlagResult(AM_SAMPLE_PREROLL); }

HRESULT MediaSample::SetPreroll(BOOL value) {
    SetFlag(AM_SAMPLE_PREROLL, value);
    return S_OK;
}

HRESULT MediaSample::IsDiscontinuity() { return FlagResult(AM_SAMPLE_DATADISCONTINUITY); }

HRESULT MediaSample::SetDiscontinuity(BOOL value) {
    SetFlag(AM_SAMPLE_DATADISCONTINUITY, value);
    return S_OK;
}

LONG MediaSample::GetActualDataLength() { return props.lActual; }

HRESULT MediaSample::SetActualDataLength(LONG length) {
    // A length equal to the buffer size is allowed: with 4096 bytes, 4096 is taken and 4097
    // refused.
    if (length > props.cbBuffer) return VFW_E_BUFFER_OVERFLOW;
    if (length < 0) return E_INVALIDARG;
    props.lActual = length;
    return S_OK;
}

HRESULT MediaSample::GetMediaType(AM_MEDIA_TYPE** type) {
    if (type == nullptr) return E_POINTER;
    *type = nullptr;
    if (props.pMediaType == nullptr) return S_FALSE;
    *type = CopyToTaskType(*props.pMediaType);
    return *type == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT MediaSample::SetMediaType(AM_MEDIA_TYPE* type) {
    if (type == nullptr) {
        ClearMediaType();
        return S_OK;
    }
    // The copy is made before the old type is freed. A failed allocation thus leaves the sample
    // unchanged, and a caller may even pass the type the sample already holds.
    AM_MEDIA_TYPE* const copy = CopyToTaskType(*type);
    if (copy == nullptr) return E_OUTOFMEMORY;
    ClearMediaType();
    props.pMediaType = copy;
    props.dwSampleFlags |= AM_SAMPLE_TYPECHANGED;
    return S_OK;
}

HRESULT MediaSample::GetMediaTime(LONGLONG* start, LONGLONG* stop) {
    if (start == nullptr || stop == nullptr) return E_POINTER;
    if (!mediaTimeValid) return VFW_E_MEDIA_TIME_NOT_SET;
    *start = mediaStart;
    *stop = mediaStop;
    return S_OK;
}

HRESULT MediaSample::SetMediaTime(LONGLONG* start, LONGLONG* stop) {
    if (start == nullptr) {
        mediaTimeValid = false;
        return S_OK;
    }
    // A start without a stop is refused before anything is stored, so earlier media times stay
    // valid.
    if (stop == nullptr) return E_POINTER;
    mediaStart = *start;
    mediaStop = *stop;
    mediaTimeValid = true;
    return S_OK;
}

HRESULT MediaSample::GetProperties(DWORD size, BYTE* properties) {
    if (properties == nullptr) return E_POINTER;
    // Works on a local copy so that cbData can report the copied size without changing the sample.
    // The media type pointer in it still belongs to the sample: the caller must not free it or use
    // it after the type is replaced.
    AM_SAMPLE2_PROPERTIES current = props;
    current.cbData = std::min<DWORD>(size, sizeof current);
    std::memcpy(properties, &current, current.cbData);
    return S_OK;
}

HRESULT MediaSample::SetProperties(DWORD size, const BYTE* properties) {
    if (properties == nullptr) return E_POINTER;
    // Starting from the present values means that fields beyond a short `size` keep what they had.
    // The result is stored only at the end, so an early return changes nothing.
    AM_SAMPLE2_PROPERTIES taken = props;
    std::memcpy(&taken, properties, std::min<DWORD>(size, SAMPLE2_PROPERTIES_HEADER));
    if (taken.lActual > props.cbBuffer || taken.lActual < 0) return VFW_E_BUFFER_OVERFLOW;
    const bool typeGiven = (taken.dwSampleFlags & AM_SAMPLE_TYPECHANGED) != 0 && taken.pMediaType != nullptr;
    AM_MEDIA_TYPE* type = typeGiven ? props.pMediaType : nullptr;
    // The same pointer comes back when the caller returns what GetProperties gave, or when `size`
    // stops short of that field. The type is then kept; copying and freeing it would be needless.
    if (typeGiven && taken.pMediaType != props.pMediaType) {
        type = CopyToTaskType(*taken.pMediaType);
        if (type == nullptr) return E_OUTOFMEMORY;
    }
    // Frees the old type when it was replaced or when none is given any more; the copy above was
    // taken first, so a failure could not lose it.
    if (type != props.pMediaType) DestroyTaskType(props.pMediaType);
    // The caller's cbData describes the caller's block, so the sample's own value is put back.
    taken.cbData = props.cbData;
    taken.pMediaType = type;
    // A set flag with a null type counts as no type, which keeps the flag set only while a type is
    // attached.
    if (!typeGiven) taken.dwSampleFlags &= ~AM_SAMPLE_TYPECHANGED;
    props = taken;
    return S_OK;
}
