// The media source's video output: RGB32 pictures at the stream's native size, offered with
// top-down rows (bottom-up rows when the downstream pin asks for them), with their times from
// the start of the segment; an output that is not connected decodes nothing. It answers
// IMediaSeeking for the whole source, as the audio output does, so that a file with only
// video can be timed and sought.
#pragma once

#include <memory>

#include "platform/media/formats/video_picture_format.h"
#include "platform/media/source/detail/source_stream_pin.h"
#include "platform/media/source/detail/video_decoder.h"

class VideoOutputPin final : public SourceStreamPin {
public:
    // The source and its lock outlive the pin; the pin owns the decoder.
    VideoOutputPin(MediaSource* source, CriticalSection* lock, std::unique_ptr<VideoDecoder> decoder);
    ~VideoOutputPin() override { StopStreaming(); }

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;

    // After the file moved: the decoder starts over at `position`.
    void Restart(REFERENCE_TIME position) { decoder->Restart(position); }

private:
    BufferNeeds Buffers() const override;
    // Decodes the next picture.
    bool DecodeAhead() override;
    // Converts the decoded picture into the sample; not filled when it cannot be converted,
    // and the picture is skipped.
    Filling Fill(IMediaSample* sample, REFERENCE_TIME segmentStart) override;

    std::unique_ptr<VideoDecoder> decoder;
    VideoPictureFormat connected;
    REFERENCE_TIME pictureStart = 0;  // media times of the decoded picture
    REFERENCE_TIME pictureStop = 0;
};
