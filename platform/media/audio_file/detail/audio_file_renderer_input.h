// The file renderer's input pin: takes the formats the sound device takes and passes each
// sample's data to the renderer.
#pragma once

#include "framework/input_pin_base.h"

class AudioFileRenderer;

class AudioFileRendererInput final : public InputPinBase {
public:
    AudioFileRendererInput(AudioFileRenderer* renderer, CriticalSection* lock);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    // The renderer proposes no type: it takes what the upstream pin offers.
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryId(LPWSTR* id) override;

    // Streaming thread.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    // Graph thread; nothing is held back, so a flush only turns samples away meanwhile.
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    AudioFileRenderer* const renderer;
};
