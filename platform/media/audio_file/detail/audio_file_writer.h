// Encodes sound into a file with FFmpeg: the container and encoder of an AudioFileType, the
// plan's conversions (format, rate and speakers by libswresample; 24-bit FLAC samples
// rounded here), the tags, and the file's end. The lossy encoders get their samples through
// a true-peak limiter (at most -2 dBTP), so that the decoded file stays below full scale; WAV
// and FLAC get the device's samples as they are. It measures what it writes: the samples
// WAV and FLAC hold, what the lossy encoders are given, on a thread of its own. One thread at
// a time.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/media/audio_file/audio_file_type.h"
#include "platform/media/audio_file/detail/descriptor_output.h"
#include "platform/media/audio_file/detail/encoder_owners.h"
#include "platform/media/audio_file/detail/metering_thread.h"
#include "platform/media/audio_file/loudness_meter.h"
#include "platform/media/audio_file/detail/true_peak_limiter.h"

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
    // Peaks and loudness of what was written so far, once they are measured.
    const LoudnessMeter& Meter() { return metering.Measured(); }

private:
    AudioFileWriter(const AudioFileType& type, const PcmFormat& device, const AudioEncoding& plan);
    HRESULT Start(int descriptor, const AudioFileType& type, const AudioTags& tags, std::string* reason);
    HRESULT OpenEncoder(const AudioFileType& type, std::string* reason);
    HRESULT OpenLossyPath(std::string* reason);
    HRESULT SendSilentFrame(std::string* reason);
    void CopyInto(const uint8_t* data, int frames);
    HRESULT Resample(const uint8_t* const* input, int frames, std::string* reason);
    HRESULT Limit(float* samples, int frames, std::string* reason);
    HRESULT FlushLimiter(std::string* reason);
    HRESULT Encode(const float* samples, int frames, std::string* reason);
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
    MeteringThread metering;
    // For the lossy encoders: the resampler's float frames, interleaved, and their limiter,
    // whose first Latency() frames out are the silence before the sound.
    std::vector<float> resampled;
    std::unique_ptr<TruePeakLimiter> limiter;
    int limiterLeadIn = 0;
    EncoderFrameOwner pending;
    EncoderPacketOwner packet;
    int frameSize = 0;
    bool fixedFrames = false;  // a lossy encoder that takes only whole frames of frameSize
    int pendingFrames = 0;
    int64_t framesSent = 0;  // at the encoder's rate
};
