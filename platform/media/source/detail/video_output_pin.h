// The media source's video output: RGB32 pictures at the stream's native size, offered with
// top-down rows (bottom-up rows when the downstream pin asks for them). While the filter is
// paused or running, a connected output decodes on a streaming thread of its own, with the
// times from the start of the segment; an output that is not connected decodes nothing. It
// answers IMediaSeeking for the whole source, as the audio output does, so that a file with
// only video can be timed and sought. Connection and state calls come on the graph thread
// under the filter lock.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "framework/output_pin_base.h"
#include "platform/dshow/seeking.h"
#include "platform/media/formats/video_picture_format.h"
#include "platform/media/source/detail/video_decoder.h"

class MediaSource;

class VideoOutputPin final : public OutputPinBase, public IMediaSeeking {
public:
    // The source and its lock outlive the pin; the pin owns the decoder.
    VideoOutputPin(MediaSource* source, CriticalSection* lock, std::unique_ptr<VideoDecoder> decoder);
    ~VideoOutputPin() override;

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

private:
    void Stream(REFERENCE_TIME segmentStart);
    // Converts the decoded picture into the sample and passes it on; S_FALSE for a picture
    // that cannot be converted, which is skipped.
    HRESULT Deliver(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop, bool first);

    MediaSource* const source;
    std::unique_ptr<VideoDecoder> decoder;
    VideoPictureFormat connected;
    std::thread streamer;
    std::atomic<bool> stopRequested{false};
};
