// Decodes the video stream of a media file, on a few frame threads of FFmpeg's, into pictures
// with the media time each one starts and stops at: as the decoder made them, or as RGB32
// pictures at the stream's native size (a picture of another size in the middle of the stream
// is scaled to it) in the colours the stream states. Used by one streaming thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/source/detail/ffmpeg_owners.h"
#include "platform/media/source/detail/media_file.h"
#include "platform/media/formats/picture_converter.h"

class VideoDecoder {
public:
    // A decoder for the stream of `file`, which must outlive it. On failure *decoder is empty
    // and the result is VFW_E_UNSUPPORTED_STREAM (no decoder, no size) or a result of
    // ResultFromFfmpeg.
    static HRESULT Create(MediaFile& file, int stream, std::unique_ptr<VideoDecoder>* decoder);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int Stream() const { return stream; }
    int Width() const { return width; }
    int Height() const { return height; }
    // The time of one picture at the stream's average rate.
    REFERENCE_TIME FrameDuration() const { return frameDuration; }

    // Decodes the next picture: S_OK with its media times (from the start of the file), or
    // S_FALSE at the end of the stream.
    HRESULT Next(REFERENCE_TIME* start, REFERENCE_TIME* stop);
    // Writes the picture that Next decoded as rows of pixels with the bytes blue, green, red
    // and 255, the first row at `target` and each next one `stride` bytes on (negative for
    // bottom-up rows). False when the picture cannot be converted.
    bool Convert(uint8_t* target, int stride);
    // Whether the picture that Next decoded is one Convert takes: it has a size, in a pixel
    // format the scaler reads. Converts nothing.
    bool CanConvert() const;
    // The picture that Next decoded, as the decoder made it; valid until the next call of Next
    // or Restart (a reference to it lasts longer).
    const AVFrame& Picture() const { return *frame; }

    // After MediaFile::Seek: forgets what the decoder holds and drops the pictures that end
    // before `position` (media time), so the first one shown is the one on screen there.
    void Restart(REFERENCE_TIME position);

private:
    VideoDecoder(MediaFile& file, int stream, CodecContextOwner codec);
    void Feed();

    MediaFile& file;
    const int stream;
    CodecContextOwner codec;
    PacketOwner packet;
    FrameOwner frame;
    int width;
    int height;
    PictureConverter converter;
    REFERENCE_TIME frameDuration;
    REFERENCE_TIME nextStart = 0;  // for a picture without a time stamp
    bool inputEnded = false;
    bool dropping = false;
    REFERENCE_TIME dropBefore = 0;
};
