// Media samples: a buffer from an allocator with its times, flags and optional new type.
#pragma once

#include "platform/dshow/media_type.h"
#include "platform/dshow/reference_time.h"

constexpr IID IID_IMediaSample = {0x56A8689A, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaSample2 = {0x36B73884, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};

constexpr DWORD AM_SAMPLE_SPLICEPOINT = 0x1;
constexpr DWORD AM_SAMPLE_PREROLL = 0x2;
constexpr DWORD AM_SAMPLE_DATADISCONTINUITY = 0x4;
constexpr DWORD AM_SAMPLE_TYPECHANGED = 0x8;
constexpr DWORD AM_SAMPLE_TIMEVALID = 0x10;
constexpr DWORD AM_SAMPLE_STOPVALID = 0x100;

constexpr DWORD AM_STREAM_MEDIA = 0;

// Flag of IMemAllocator::GetBuffer: the sample before this one was not delivered.
constexpr DWORD AM_GBF_PREVFRAMESKIPPED = 1;

struct AM_SAMPLE2_PROPERTIES {
    DWORD cbData;
    DWORD dwTypeSpecificFlags;
    DWORD dwSampleFlags;
    LONG lActual;
    REFERENCE_TIME tStart;
    REFERENCE_TIME tStop;
    DWORD dwStreamId;
    AM_MEDIA_TYPE* pMediaType;
    BYTE* pbBuffer;
    LONG cbBuffer;
};

// The leading part of the properties that a copy takes over: everything before the buffer.
constexpr DWORD SAMPLE2_PROPERTIES_HEADER = offsetof(AM_SAMPLE2_PROPERTIES, pbBuffer);

class IMediaSample : public IUnknown {
public:
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    virtual LONG GetSize() = 0;
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    // Null pointers clear the times.
    virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(BOOL value) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(BOOL value) = 0;
    virtual LONG GetActualDataLength() = 0;
    // Fails with VFW_E_BUFFER_OVERFLOW for a length above the size.
    virtual HRESULT SetActualDataLength(LONG length) = 0;
    // S_OK with a copy in task memory owned by the caller when the type changed with this
    // sample; S_FALSE and null otherwise.
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE** type) = 0;
    // The sample keeps its own copy; null clears it.
    virtual HRESULT SetMediaType(AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(BOOL value) = 0;
    virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;
    virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;

protected:
    ~IMediaSample() = default;
};

class IMediaSample2 : public IMediaSample {
public:
    // Copies the first `size` bytes of the sample's AM_SAMPLE2_PROPERTIES. A type reported
    // here stays owned by the sample.
    virtual HRESULT GetProperties(DWORD size, BYTE* properties) = 0;
    // Takes the first `size` bytes (the buffer fields are never taken over).
    virtual HRESULT SetProperties(DWORD size, const BYTE* properties) = 0;

protected:
    ~IMediaSample2() = default;
};
