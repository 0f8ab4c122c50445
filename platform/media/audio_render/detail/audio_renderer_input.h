// An audio renderer's input pin: takes the wave formats the device can play and passes each
// sample to the renderer, under its receive lock.
#pragma once

#include "platform/media/samples/renderer_input_pin.h"

class AudioRendererBase;

class AudioRendererInput final : public RendererInputPin {
public:
    AudioRendererInput(AudioRendererBase* renderer, CriticalSection* lock);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;

    // Streaming thread.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    // Graph thread.
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    AudioRendererBase* const renderer;
};
