// The media source's audio output: offers the decoder's own layout, then 32-bit float, and
// streams in buffers of about 50 ms with their times from the start of the segment.
#pragma once

#include <memory>

#include "platform/media/source/detail/audio_decoder.h"
#include "platform/media/source/detail/source_stream_pin.h"

class AudioOutputPin final : public SourceStreamPin {
public:
    // The source and its lock outlive the pin; the pin owns the decoder.
    AudioOutputPin(MediaSource* source, CriticalSection* lock, std::unique_ptr<AudioDecoder> decoder);
    ~AudioOutputPin() override { StopStreaming(); }

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;

    // After the file moved: the decoder starts over at `position`.
    void Restart(REFERENCE_TIME position) { decoder->Restart(position); }

private:
    BufferNeeds Buffers() const override;
    void OnStreamStart() override;
    // Fills the sample with decoded audio; ended once the stream has run out, with the last
    // frames or with nothing.
    Filling Fill(IMediaSample* sample, REFERENCE_TIME segmentStart) override;

    std::unique_ptr<AudioDecoder> decoder;
    PcmFormat connected;
    const uint8_t* pending = nullptr;  // decoded frames not yet delivered
    int pendingFrames = 0;
    int64_t framesSent = 0;  // in this segment
};
