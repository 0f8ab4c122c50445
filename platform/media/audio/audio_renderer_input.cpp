/*
 * Streaming calls from the upstream pin pass through here to the renderer. Receive and EndOfStream
 * hold the renderer's receiveLock, let the base class decide whether streaming is allowed, and
 * only then hand on the sample or the end. A flush encloses the renderer's own flush between
 * BeginFlushing and EndFlushing.
 */
#include "platform/media/audio/detail/audio_renderer_input.h"

#include "framework/task_string.h"
#include "platform/dshow/errors.h"
#include "platform/media/audio/audio_renderer.h"
#include "platform/media/formats/pcm_format.h"
#include "platform/media/samples/media_type_enumerator.h"

AudioRendererInput::AudioRendererInput(AudioRenderer* renderer, CriticalSection* lock)
    : InputPinBase(renderer, lock, u"Audio Input"), renderer(renderer) {}

HRESULT AudioRendererInput::VetMediaType(const AM_MEDIA_TYPE* type) {
    return RendererTakesMediaType(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioRendererInput::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types == nullptr) return E_POINTER;
    *types = MediaTypeEnumerator::Create({});
    return S_OK;
}

HRESULT AudioRendererInput::QueryId(LPWSTR* id) { return DuplicateTaskString(u"In", id); }

HRESULT AudioRendererInput::Receive(IMediaSample* sample) {
    CriticalSectionLock lock(renderer->receiveLock);
    const HRESULT allowed = InputPinBase::Receive(sample);
    // Anything but S_OK, a success code such as S_FALSE included, goes back upstream without the
    // sample being played.
    if (allowed != S_OK) return allowed;
    renderer->Play(sample);
    ReleaseSampleType();
    return S_OK;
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
    // receiveLock is not taken here, because a Receive that is waiting for room in the sink holds
    // it.
    renderer->BeginFlush();
    return S_OK;
}

HRESULT AudioRendererInput::EndFlush() {
    renderer->EndFlush();
    return EndFlushing();
}
