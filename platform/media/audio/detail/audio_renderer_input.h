// The audio renderer's input pin: takes the wave formats the device can play and passes each
// sample's data to the renderer.
#pragma once

#include "framework/input_pin_base.h"

class AudioRenderer;

class AudioRendererInput final : public InputPinBase {
public:
    AudioRendererInput(AudioRenderer* renderer, CriticalSection* lock);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    // The renderer proposes no type: it takes what the upstream pin offers.
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryId(LPWSTR* id) override;

    // Streaming thread.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    // Graph thread.
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    AudioRenderer* const renderer;
};
