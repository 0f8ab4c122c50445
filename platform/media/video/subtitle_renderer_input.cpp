/*
 * Passes subtitle packets from the streaming thread straight to the overlay, keeping no queue of
 * its own. Receive first lets the base pin check the sample, then announces a changed format, then
 * adds the packet, so the overlay knows the track before its lines. A flush shuts the pin and
 * empties the overlay.
 */
#include "platform/media/video/detail/subtitle_renderer_input.h"

#include "framework/task_string.h"
#include "platform/dshow/errors.h"
#include "platform/media/formats/subtitle_format.h"
#include "platform/media/video/subtitle_overlay.h"
#include "platform/media/video/video_renderer.h"

SubtitleRendererInput::SubtitleRendererInput(VideoRenderer* renderer, CriticalSection* lock, SubtitleOverlay& overlay,
                                             const PinBase& video)
    : RendererInputPin(renderer, lock, u"Subtitle Input"), overlay(overlay), video(video) {}

HRESULT SubtitleRendererInput::VetMediaType(const AM_MEDIA_TYPE* type) {
    return type != nullptr && IsSubtitleMediaType(*type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT SubtitleRendererInput::VetConnect(IPin* pin) {
    // Checked at connection time only, so the video input has to be connected before this one.
    if (!video.IsConnected()) return VFW_E_NOT_CONNECTED;
    return RendererInputPin::VetConnect(pin);
}

HRESULT SubtitleRendererInput::QueryId(LPWSTR* id) { return DuplicateTaskString(u"Subtitles", id); }

HRESULT SubtitleRendererInput::Receive(IMediaSample* sample) {
    const HRESULT allowed = InputPinBase::Receive(sample);
    if (allowed != S_OK) return allowed;
    SubtitleFormat format;
    if ((SampleProps().dwSampleFlags & AM_SAMPLE_TYPECHANGED) != 0 && SubtitleFormatOf(*SampleProps().pMediaType, &format)) {
        overlay.SetFormat(format);
    }
    // Comes after SubtitleFormatOf, which still reads the type that arrived with the sample.
    ReleaseSampleType();
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    BYTE* data = nullptr;
    const LONG size = sample->GetActualDataLength();
    // A sample without times or bytes is passed over, and S_OK still goes back so that the source
    // keeps sending.
    if (SUCCEEDED(sample->GetTime(&start, &stop)) && SUCCEEDED(sample->GetPointer(&data)) && size > 0) {
        overlay.AddPacket(data, static_cast<size_t>(size), start, stop);
    }
    return S_OK;
}

HRESULT SubtitleRendererInput::EndOfStream() { return StreamingAllowed(); }

HRESULT SubtitleRendererInput::BeginFlush() {
    // Refuse first, clear second: a packet let in between the two would otherwise leave a line
    // from before the flush.
    RETURN_IF_FAILED(BeginFlushing());
    overlay.Clear();
    return S_OK;
}

HRESULT SubtitleRendererInput::EndFlush() { return EndFlushing(); }
