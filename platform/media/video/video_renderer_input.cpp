/*
 * Passes samples, the end of the stream and flushes on to the presenter. A connection sets both
 * the connected format and the streaming one; a type that arrives with a sample replaces only the
 * latter, which goes to the presenter with each queued sample.
 */
#include "platform/media/video/detail/video_renderer_input.h"

#include "platform/dshow/errors.h"
#include "platform/media/video/detail/video_presenter.h"
#include "platform/media/video/video_renderer.h"

VideoRendererInput::VideoRendererInput(VideoRenderer* renderer, CriticalSection* lock, VideoPresenter& presenter,
                                       bool showsPictures)
    : RendererInputPin(renderer, lock, u"Video Input"), presenter(presenter), showsPictures(showsPictures) {}

HRESULT VideoRendererInput::VetMediaType(const AM_MEDIA_TYPE* type) {
    VideoPictureFormat format;
    if (type == nullptr || !VideoPictureFormatOf(*type, &format)) return VFW_E_TYPE_NOT_ACCEPTED;
    // Times without pictures are accepted only where nothing is shown; picture formats pass either
    // way.
    return format.content != PictureContent::Times || !showsPictures ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT VideoRendererInput::AdoptMediaType(const AM_MEDIA_TYPE* type) {
    RETURN_IF_FAILED(RendererInputPin::AdoptMediaType(type));
    VideoPictureFormatOf(*type, &connected);
    streaming = connected;
    return S_OK;
}

HRESULT VideoRendererInput::Receive(IMediaSample* sample) {
    const HRESULT allowed = InputPinBase::Receive(sample);
    // Not a FAILED test: a success code other than S_OK, such as S_FALSE, must also keep the
    // sample out of the queue.
    if (allowed != S_OK) return allowed;
    // The base has vetted a type that arrives with the sample.
    if ((SampleProps().dwSampleFlags & AM_SAMPLE_TYPECHANGED) != 0) VideoPictureFormatOf(*SampleProps().pMediaType, &streaming);
    ReleaseSampleType();
    return presenter.Queue(sample, streaming);
}

HRESULT VideoRendererInput::EndOfStream() {
    const HRESULT allowed = StreamingAllowed();
    return allowed == S_OK ? presenter.QueueEnd() : allowed;
}

HRESULT VideoRendererInput::BeginFlush() {
    RETURN_IF_FAILED(BeginFlushing());
    presenter.BeginFlush();
    return S_OK;
}

HRESULT VideoRendererInput::EndFlush() {
    // Reverse order of BeginFlush: the presenter ends its flush before the pin does.
    presenter.EndFlush();
    return EndFlushing();
}
