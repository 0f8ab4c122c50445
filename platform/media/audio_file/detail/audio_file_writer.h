// Encodes sound into a file with FFmpeg: the container and encoder of an AudioFileType, the
// plan's conversions (format, rate and speakers by libswresample; 24-bit FLAC samples
// rounded here), the tags, and the file's end. One thread at a time.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/media/audio_file/audio_file_type.h"
#include "platform/media/audio_file/detail/descriptor_output.h"
#include "platform/media/audio_file/detail/encoder_owners.h"

class AudioFileWriter {
public:
    // Writes the file's start to `descriptor` (which stays the caller's and must stay open
    // while the writer lives) for sound in `device` format (packed u8, s16, s32 or flt). On
    // success *writer owns the new writer; on failure it is empty, the result is E_FAIL (or
    // E_OUTOFMEMORY) and *reason says why.
    static HRESULT Open(int descriptor, const AudioFileType& type, const PcmFormat& device, const AudioTags& tags,
                        std::unique_ptr<AudioFileWriter>* writer, std::string* reason);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Encodes whole frames. E_FAIL with *reason when the encoder or the file fails.
    HRESULT Write(const uint8_t* data, int frames, std::string* reason);
    // Encodes what is left and writes the file's end; nothing may be written after it.
    HRESULT Finish(std::string* reason);

    const AudioEncoding& Encoding() const { return plan; }

private:
    AudioFileWriter(const PcmFormat& device, const AudioEncoding& plan);
    HRESULT Start(int descriptor, const AudioFileType& type, const AudioTags& tags, std::string* reason);
    HRESULT OpenEncoder(const AudioFileType& type, std::string* reason);
    void CopyInto(const uint8_t* data, int frames);
    HRESULT Resample(const uint8_t* const* input, int frames, std::string* reason);
    HRESULT SendPending(std::string* reason);
    HRESULT Drain(std::string* reason);
    void PadFirstFrame();
    uint8_t* PendingAt(int plane) const;

    PcmFormat device;
    AudioEncoding plan;
    DescriptorOutput output;
    OutputFormatOwner muxer;
    AVStream* stream = nullptr;
    EncoderOwner encoder;
    EncoderResamplerOwner resampler;
    EncoderFrameOwner pending;
    EncoderPacketOwner packet;
    int frameSize = 0;
    bool fixedFrames = false;  // a lossy encoder that takes only whole frames of frameSize
    int pendingFrames = 0;
    int64_t framesSent = 0;  // at the encoder's rate
};
