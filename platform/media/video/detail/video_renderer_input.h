// The video renderer's input pin: takes decoded pictures and RGB32 pictures
// (VideoPictureFormatOf), and, for a renderer that shows its pictures nowhere, their times
// alone as well; queues each received
// sample for the presenter. Receive and EndOfStream run on the streaming thread, the flushes
// and connection calls on the graph thread.
#pragma once

#include "platform/media/formats/video_picture_format.h"
#include "platform/media/samples/renderer_input_pin.h"

class VideoPresenter;
class VideoRenderer;

class VideoRendererInput final : public RendererInputPin {
public:
    // The renderer, its lock and its presenter outlive the pin. `showsPictures`: the renderer
    // has a display, which needs the pixels.
    VideoRendererInput(VideoRenderer* renderer, CriticalSection* lock, VideoPresenter& presenter, bool showsPictures);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type) override;

    // The picture format of the connection. Graph thread, while connected.
    const VideoPictureFormat& ConnectedFormat() const { return connected; }

    // Streaming thread.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    // Graph thread.
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    VideoPresenter& presenter;
    const bool showsPictures;
    VideoPictureFormat connected;
    // The format of the samples arriving now: the connection's until a sample brings a new
    // type. Streaming thread, set on the graph thread while stopped.
    VideoPictureFormat streaming;
};
