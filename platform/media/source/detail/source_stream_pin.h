// The skeleton both outputs of the media source share: a streaming thread of its own while
// the filter is paused or running, framed by a new segment at its start and an end of stream
// when the stream runs out; IMediaSeeking for the whole source; buffers sized to what the
// output asks for. An output keeps only its media types, its buffer needs and how it fills a
// sample. Connection and state calls come on the graph thread under the filter lock.
#pragma once

#include <atomic>
#include <thread>

#include "framework/output_pin_base.h"
#include "platform/dshow/seeking.h"

class MediaSource;

class SourceStreamPin : public OutputPinBase, public IMediaSeeking {
public:
    // The source, its lock and `name` (a literal, also the pin's id) outlive the pin.
    SourceStreamPin(MediaSource* source, CriticalSection* lock, LPCWSTR name);
    // Each output stops the streaming thread in its own destructor, since the thread calls
    // the output's methods; this one only joins it should it still run.
    ~SourceStreamPin() override;

    HRESULT InnerQueryInterface(REFIID iid, void** object) override;
    HRESULT QueryInterface(REFIID iid, void** object) override { return PinBase::QueryInterface(iid, object); }
    ULONG AddRef() override { return PinBase::AddRef(); }
    ULONG Release() override { return PinBase::Release(); }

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
    // Starts it again within the segment that began at `position`, after a flush that
    // changed only what the output plays: no new segment, the samples go on in its times.
    void ResumeStreaming(REFERENCE_TIME position);
    // Asks the thread to end and joins it; its blocking calls must have been released
    // first (decommit or flush downstream).
    void StopStreaming();
    // After the file moved: the output's decoder starts over at `position`. Not streaming.
    virtual void Restart(REFERENCE_TIME position) = 0;
    // How the file treats the packets of the output's streams while the filter streams:
    // those it plays are read, those it may switch to are kept; none when `connected` is
    // false. Not streaming.
    virtual void ChooseStreams(bool connected) = 0;
    // The pin's id, a literal that outlives it.
    LPCWSTR Id() const { return id; }

protected:
    struct BufferNeeds {
        LONG count;         // buffers wanted at least
        LONG bytes;         // size of each wanted at least
        LONG minimumBytes;  // the smallest size the output can work with
    };
    struct Filling {
        bool filled;  // the sample holds data and is to be delivered
        bool ended;   // the stream has nothing more after this
    };

    // What the connected format needs. Graph thread.
    virtual BufferNeeds Buffers() const = 0;
    // Before the streaming thread starts: drops what was left of the last segment.
    virtual void OnStreamStart() {}
    // After the thread was asked to end, before it is joined: wakes a wait of the output's
    // own that no flush or decommit ends.
    virtual void OnStopRequested() {}
    // Streaming thread, before a buffer is taken: readies the next piece of the stream;
    // false at its end. Outputs that decode straight into the sample need nothing here.
    virtual bool DecodeAhead() { return true; }
    // Streaming thread: fills the sample and stamps its times, which begin at 0 with the
    // segment that began at `segmentStart`.
    virtual Filling Fill(IMediaSample* sample, REFERENCE_TIME segmentStart) = 0;

    MediaSource* Source() const { return source; }
    // Set once the thread is to end. Any thread.
    const std::atomic<bool>& StopRequested() const { return stopRequested; }

private:
    void Launch(REFERENCE_TIME segmentStart, bool newSegment);
    void Stream(REFERENCE_TIME segmentStart, bool newSegment);

    MediaSource* const source;
    LPCWSTR const id;
    std::thread streamer;
    std::atomic<bool> stopRequested{false};
};
