// Decodes the audio stream of a media file to interleaved PCM in one chosen format. A change
// of rate, speakers or sample format in the middle of the stream is converted to that format,
// so the output format stays what the connection agreed. Used by one streaming thread at a
// time.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/media/formats/pcm_format.h"
#include "platform/media/source/detail/ffmpeg_owners.h"
#include "platform/media/source/detail/media_file.h"

class AudioDecoder {
public:
    // A decoder for the stream of `file`, which must outlive it. On failure *decoder is empty
    // and the result is VFW_E_UNSUPPORTED_STREAM or a result of ResultFromFfmpeg.
    static HRESULT Create(MediaFile& file, int stream, std::unique_ptr<AudioDecoder>* decoder);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // The formats the output can take, best first (OfferedPcmFormats of the decoder).
    const std::vector<PcmFormat>& OfferedFormats() const { return offered; }

    // Chooses the output format; before the first Next or after a Restart.
    void SetOutputFormat(const PcmFormat& format);

    // The next run of decoded audio: S_OK with *data and *frames valid until the next call
    // (at least one frame), S_FALSE at the end of the stream.
    HRESULT Next(const uint8_t** data, int* frames);
    // The media time (from the start of the file) at which the run Next returned begins: the
    // decoder's best-effort time stamp of its frame, or the end of the run before when the
    // frame has none.
    REFERENCE_TIME RunStart() const { return runStart; }

    // Frames handed out by Next since the decoder was made, and the media time at which the
    // last run ends. Any thread.
    int64_t FramesDelivered() const { return framesDelivered.load(std::memory_order_relaxed); }
    REFERENCE_TIME DeliveredEnd() const { return deliveredEnd.load(std::memory_order_relaxed); }

    // After MediaFile::Seek: forgets everything buffered and drops decoded audio that lies
    // before `position` (media time), so the output starts exactly there.
    void Restart(REFERENCE_TIME position);

private:
    AudioDecoder(MediaFile& file, int stream, CodecContextOwner codec);
    bool Feed();
    HRESULT Delivered(int frames);
    bool Convert(const uint8_t** data, int* frames);
    bool Drain(const uint8_t** data, int* frames);
    bool ConfigureResampler();
    void DropBeforeTarget(const uint8_t** data, int* frames, bool stamped);
    void NoteRun(int frames);

    MediaFile& file;
    const int stream;
    CodecContextOwner codec;
    PacketOwner packet;
    FrameOwner frame;
    ResamplerOwner resampler;
    std::vector<PcmFormat> offered;
    PcmFormat output;
    PcmFormat resamplerInput;  // what the resampler was set up for
    std::vector<uint8_t> converted;
    bool inputEnded = false;
    bool dropping = false;
    REFERENCE_TIME dropBefore = 0;
    REFERENCE_TIME runStart = 0;
    REFERENCE_TIME nextRunStart = 0;  // where the last run ended
    std::atomic<int64_t> framesDelivered{0};
    std::atomic<REFERENCE_TIME> deliveredEnd{0};
};
