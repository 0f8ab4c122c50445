// A renderer that takes any audio, video or subtitle type but the pictures' times alone and drops every
// sample at once, so the fuzz target runs the source, the amplifier and the conversions as
// fast as they go. It
// tells when the end of the stream arrived. Receive runs on the streaming thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "framework/filter_base.h"
#include "framework/input_pin_base.h"

class NullRendererPin;

class NullRenderer final : public FilterBase {
public:
    // One reference owned by the caller.
    static NullRenderer* Create();

    HRESULT Stop() override;
    HRESULT Pause() override { return BasePause(); }
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    int PinCount() override { return 1; }
    PinBase* PinAt(int index) override;
    IPin* Input();

    // Whether the end of the stream arrived within the timeout.
    bool WaitForEnd(std::chrono::milliseconds timeout);

private:
    friend class NullRendererPin;
    NullRenderer();
    ~NullRenderer() override;
    void Ended();

    CriticalSection lock;
    NullRendererPin* pin;
    std::mutex endLock;
    std::condition_variable endArrived;
    bool ended = false;
};

class NullRendererPin final : public InputPinBase {
public:
    NullRendererPin(NullRenderer* filter, CriticalSection* lock);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryId(LPWSTR* id) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override { return BeginFlushing(); }
    HRESULT EndFlush() override { return EndFlushing(); }

private:
    NullRenderer* const renderer;
};
