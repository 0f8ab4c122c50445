// The media source's audio output: offers the decoder's own layout, then 32-bit float;
// decodes on a streaming thread of its own while the filter is paused or running, in
// buffers of about 50 ms with their times from the start of the segment; answers
// IMediaSeeking for the whole source. Connection and state calls come on the graph thread
// under the filter lock.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "framework/output_pin_base.h"
#include "platform/dshow/seeking.h"
#include "platform/media/audio_decoder.h"

class MediaSource;

class AudioOutputPin final : public OutputPinBase, public IMediaSeeking {
public:
    // The source and its lock outlive the pin; the pin owns the decoder.
    AudioOutputPin(MediaSource* source, CriticalSection* lock, std::unique_ptr<AudioDecoder> decoder);
    ~AudioOutputPin() override;

    HRESULT InnerQueryInterface(REFIID iid, void** object) override;
    HRESULT QueryInterface(REFIID iid, void** object) override { return PinBase::QueryInterface(iid, object); }
    ULONG AddRef() override { return PinBase::AddRef(); }
    ULONG Release() override { return PinBase::Release(); }

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryId(LPWSTR* id) override;
    // The source decodes everything it is asked for: it has no quality to trade.
    HRESULT Notify(IBaseFilter*, Quality) override { return E_NOTIMPL; }
    HRESULT SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) override;

    // Positions are media time; SetPositions moves the whole source.
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT GetStopPosition(LONGLONG* stop) override;
    HRESULT GetCurrentPosition(LONGLONG* current) override;
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;

    // Starts the streaming thread with a new segment at `position` (connected pins only).
    void StartStreaming(REFERENCE_TIME position);
    // Asks the thread to end and joins it; its blocking calls must have been released
    // first (decommit or flush downstream).
    void StopStreaming();
    // After the file moved: the decoder starts over at `position`.
    void Restart(REFERENCE_TIME position) { decoder->Restart(position); }
    const AudioDecoder& Decoder() const { return *decoder; }

private:
    void Stream(REFERENCE_TIME segmentStart);
    // Fills the sample with decoded audio; false at the end of the stream with nothing in it.
    bool Fill(IMediaSample* sample, int64_t* framesSent, bool* ended);

    MediaSource* const source;
    std::unique_ptr<AudioDecoder> decoder;
    PcmFormat connected;
    std::thread streamer;
    std::atomic<bool> stopRequested{false};
    const uint8_t* pending = nullptr;  // decoded frames not yet delivered
    int pendingFrames = 0;
};
