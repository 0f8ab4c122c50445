// The media source's video output: it describes the file's picture as RGB32 at its native
// size, so the graph sees the video stream. Pictures are decoded only for a connected output,
// and no filter of the engine takes video yet: the output refuses every connection until
// the video renderer arrives, and RenderFile reports the stream as not rendered.
#pragma once

#include "framework/output_pin_base.h"
#include "platform/media/media_file.h"

class MediaSource;

class VideoOutputPin final : public OutputPinBase {
public:
    VideoOutputPin(MediaSource* source, CriticalSection* lock, const AVStream& stream);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryId(LPWSTR* id) override;
    // The source decodes everything it is asked for: it has no quality to trade.
    HRESULT Notify(IBaseFilter*, Quality) override { return E_NOTIMPL; }
    HRESULT SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) override;

private:
    LONG width;
    LONG height;
    REFERENCE_TIME frameTime;
};
