// The video renderer's subtitle input, there when its display draws subtitles: takes the
// media source's subtitle packets (SubtitleFormat), but only beside a connected video input,
// since subtitles without pictures show nothing; hands each packet, and the format that a
// track's first sample brings, to the display's overlay. The end of its stream ends nothing.
// Receive and EndOfStream run on the streaming thread, the flushes and connection calls on
// the graph thread.
#pragma once

#include "platform/media/samples/renderer_input_pin.h"

class SubtitleOverlay;
class VideoRenderer;

class SubtitleRendererInput final : public RendererInputPin {
public:
    // The renderer, its lock, the overlay and the video input outlive the pin.
    SubtitleRendererInput(VideoRenderer* renderer, CriticalSection* lock, SubtitleOverlay& overlay, const PinBase& video);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT VetConnect(IPin* pin) override;
    // "Subtitles".
    HRESULT QueryId(LPWSTR* id) override;

    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

private:
    SubtitleOverlay& overlay;
    const PinBase& video;
};
