/*
 * Hands each accepted sample to the file renderer on the streaming thread, under the renderer's
 * receiveLock, so that a stop or a summary on another thread waits for the write in progress. The
 * end of the stream takes the same path, and a flush restarts the renderer's timeline when it
 * ends.
 */
#include "platform/media/audio_file/detail/audio_file_renderer_input.h"

#include "framework/task_string.h"
#include "platform/dshow/errors.h"
#include "platform/media/audio_file/audio_file_renderer.h"
#include "platform/media/samples/media_type_enumerator.h"
#include "platform/media/formats/pcm_format.h"

AudioFileRendererInput::AudioFileRendererInput(AudioFileRenderer* renderer, CriticalSection* lock)
    : InputPinBase(renderer, lock, u"Audio Input"), renderer(renderer) {}

HRESULT AudioFileRendererInput::VetMediaType(const AM_MEDIA_TYPE* type) {
    return RendererTakesMediaType(type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioFileRendererInput::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types == nullptr) return E_POINTER;
    *types = MediaTypeEnumerator::Create({});
    return S_OK;
}

HRESULT AudioFileRendererInput::QueryId(LPWSTR* id) { return DuplicateTaskString(u"In", id); }

HRESULT AudioFileRendererInput::Receive(IMediaSample* sample) {
    CriticalSectionLock lock(renderer->receiveLock);
    const HRESULT allowed = InputPinBase::Receive(sample);
    if (allowed != S_OK) return allowed;
    // The write's result goes back upstream, so the sender learns of a failed file from its own
    // call.
    const HRESULT written = renderer->Write(sample);
    ReleaseSampleType();
    return written;
}

HRESULT AudioFileRendererInput::EndOfStream() {
    CriticalSectionLock lock(renderer->receiveLock);
    const HRESULT allowed = StreamingAllowed();
    if (allowed == S_OK) renderer->EndOfStream();
    return allowed;
}

// Samples are written during Receive and not queued here, so there is nothing to throw away;
// frames already in the file stay.
HRESULT AudioFileRendererInput::BeginFlush() { return BeginFlushing(); }

HRESULT AudioFileRendererInput::EndFlush() {
    {
        // The timeline restarts before the pin leaves its flush, so that no sample of the new
        // segment meets the old one's positions.
        CriticalSectionLock lock(renderer->receiveLock);
        renderer->RestartTimeline();
    }
    return EndFlushing();
}
