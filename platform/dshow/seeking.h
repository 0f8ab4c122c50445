// Seeking: the position interfaces that the graph and the filters answer.
#pragma once

#include "platform/dshow/pin.h"

constexpr IID IID_IMediaSeeking = {0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
constexpr IID IID_IMediaPosition = {0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_ISeekingPassThru = {0x36B73883, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};

// Flags of IMediaSeeking::SetPositions.
constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;

// Positions in REFERENCE_TIME units of media time.
class IMediaSeeking : public IUnknown {
public:
    virtual HRESULT GetDuration(LONGLONG* duration) = 0;
    virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
    virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
    // A null pointer or AM_SEEKING_NoPositioning leaves that position alone.
    virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;

protected:
    ~IMediaSeeking() = default;
};

// Positions in seconds.
class IMediaPosition : public IUnknown {
public:
    virtual HRESULT get_Duration(REFTIME* duration) = 0;
    virtual HRESULT put_CurrentPosition(REFTIME position) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* position) = 0;

protected:
    ~IMediaPosition() = default;
};

// Lets an output pin answer the position interfaces by passing them to the pin connected
// upstream of its filter.
class ISeekingPassThru : public IUnknown {
public:
    // The pin is the filter's input pin, kept without a reference.
    virtual HRESULT Init(BOOL supportRendering, IPin* pin) = 0;

protected:
    ~ISeekingPassThru() = default;
};
