// What the player drives the graph through: control, events, audio and the video window.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/dshow/reference_time.h"

constexpr IID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaEventEx = {0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IBasicVideo = {0x56A868B5, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IVideoWindow = {0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

// A window handle as the graph's automation interfaces pass it.
using OAHWND = LONG_PTR;
using OAFilterState = LONG;

constexpr LONG OATRUE = -1;
constexpr LONG OAFALSE = 0;

class IMediaControl : public IUnknown {
public:
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG timeoutMs, OAFilterState* state) = 0;
    // The name is read as a terminated string; it need not be a real BSTR.
    virtual HRESULT RenderFile(BSTR file) = 0;

protected:
    ~IMediaControl() = default;
};

class IMediaEventEx : public IUnknown {
public:
    // S_OK with the oldest event, E_ABORT when none arrives within the time-out.
    virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) = 0;
    // Waits for EC_COMPLETE, EC_USERABORT or EC_ERRORABORT; E_ABORT on time-out.
    virtual HRESULT WaitForCompletion(LONG timeoutMs, LONG* code) = 0;
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
    // The message is posted to the window, from any thread, whenever an event is queued.
    virtual HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instanceData) = 0;

protected:
    ~IMediaEventEx() = default;
};

// Volume in hundredths of a decibel: 0 is full, -10000 silence.
class IBasicAudio : public IUnknown {
public:
    virtual HRESULT put_Volume(LONG volume) = 0;
    virtual HRESULT get_Volume(LONG* volume) = 0;

protected:
    ~IBasicAudio() = default;
};

class IBasicVideo : public IUnknown {
public:
    // Seconds from one picture to the next, as the stream states it; 0 when it states none.
    virtual HRESULT get_AvgTimePerFrame(REFTIME* seconds) = 0;
    virtual HRESULT get_VideoWidth(LONG* width) = 0;
    virtual HRESULT get_VideoHeight(LONG* height) = 0;

protected:
    ~IBasicVideo() = default;
};

class IVideoWindow : public IUnknown {
public:
    virtual HRESULT put_WindowStyle(LONG style) = 0;
    virtual HRESULT put_AutoShow(LONG autoShow) = 0;
    virtual HRESULT put_Visible(LONG visible) = 0;
    virtual HRESULT get_Visible(LONG* visible) = 0;
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
    // In client coordinates of the owner.
    virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT get_FullScreenMode(LONG* mode) = 0;
    virtual HRESULT put_FullScreenMode(LONG mode) = 0;

protected:
    ~IVideoWindow() = default;
};
