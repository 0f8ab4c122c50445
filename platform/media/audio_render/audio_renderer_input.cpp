/*
 * Passes what comes from upstream on to the renderer once the pin's base allows it. Samples and
 * the end of the stream hold receiveLock from that check until the renderer is done, so they
 * cannot overlap.
 */
#include "platform/media/audio_render/detail/audio_renderer_input.h"

#include "platform/dshow/errors.h"
#include "platform/media/audio_render/audio_renderer_base.h"
#include "platform/media/formats/pcm_format.h"

AudioRendererInput::AudioRendererInput(AudioRendererBase* renderer, CriticalSection* lock)
    : RendererInputPin(renderer, lock, u"Audio Input"), renderer(renderer) {}

HRESULT AudioRendererInput::VetMediaType(const AM_MEDIA_TYPE* type) {
    return RendererTakesMediaType(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioRendererInput::Receive(IMediaSample* sample) {
    CriticalSectionLock lock(renderer->receiveLock);
    // Anything but S_OK, S_FALSE included, goes back upstream without the sample being rendered.
    const HRESULT allowed = InputPinBase::Receive(sample);
    if (allowed != S_OK) return allowed;
    const HRESULT rendered = renderer->Render(sample);
    ReleaseSampleType();
    return rendered;
}

HRESULT AudioRendererInput::EndOfStream() {
    CriticalSectionLock lock(renderer->receiveLock);
    const HRESULT allowed = StreamingAllowed();
    if (allowed == S_OK) renderer->EndOfStream();
    return allowed;
}

HRESULT AudioRendererInput::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) {
    renderer->NewSegment();
    return S_OK;
}

HRESULT AudioRendererInput::BeginFlush() {
    RETURN_IF_FAILED(BeginFlushing());
    renderer->BeginFlush();
    return S_OK;
}

HRESULT AudioRendererInput::EndFlush() {
    // The renderer's flush lies inside the pin's: BeginFlush starts the pin's first, and here it
    // ends last.
    renderer->EndFlush();
    return EndFlushing();
}
