// The video renderer's presenting thread. The input pin queues samples on the streaming
// thread; this thread shows each one when its start time comes on the reference clock (the
// Run start time plus the sample's start) by converting it into the frame slot, once, at the
// size the display shows it at, and drops a frame whose time is already over instead of
// falling behind: a decoded picture that is dropped is never converted. Without a slot
// (nothing shows the pictures) frames are shown and dropped by the same rules, only not
// converted. Only when
// nothing has been shown for half a second is a late frame shown anyway, so a decoder that
// cannot keep up still moves the picture. While paused the first frame after a start or a flush is shown at
// once and the rest wait. The end of the stream is reported once the last frame's stop time
// has come.
//
// Neither the streaming thread nor the graph thread ever waits for this thread beyond a
// short lock, except Stop, which joins it; this thread never waits for the GUI thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/com/com_ptr.h"
#include "platform/dshow/filter.h"
#include "platform/dshow/media_sample.h"
#include "platform/media/formats/picture_converter.h"
#include "platform/media/formats/video_picture_format.h"
#include "platform/media/video/video_frame_slot.h"

class VideoPresenter {
public:
    // `slot` outlives the presenter; null when nothing shows the pictures, which are then
    // timed as ever but not converted. Both calls come on the presenting thread without any lock
    // held and must not call back into the presenter: `framePublished` after each frame put
    // into the slot, `streamEnded` once per stream when the end has been reached.
    VideoPresenter(VideoFrameSlot* slot, std::function<void()> framePublished, std::function<void()> streamEnded);
    ~VideoPresenter();
    VideoPresenter(const VideoPresenter&) = delete;
    VideoPresenter& operator=(const VideoPresenter&) = delete;

    // State changes, graph thread. Start (from stopped) begins paused with an empty queue.
    // Run keeps a reference on the clock until Stop; without a clock frames are shown as
    // they come. Stop releases every queued sample and joins the thread.
    void Start();
    // Graph thread: waits up to `limit` until a paused presenter has shown its first frame
    // (or has the end of the stream, or is no longer paused); false when it has not.
    bool WaitForPreroll(std::chrono::milliseconds limit);
    void Pause();
    void Run(IReferenceClock* clock, REFERENCE_TIME start);
    void Stop();

    // Streaming thread. The presenter keeps its own reference on the sample until the frame
    // has been shown or dropped; the caller keeps its own. Waits while the queue is full.
    // S_FALSE (not queued) while flushing, VFW_E_WRONG_STATE when stopped.
    HRESULT Queue(IMediaSample* sample, const VideoPictureFormat& format);
    // The end of the stream, behind the frames already queued. Results as for Queue.
    HRESULT QueueEnd();

    // Frames dropped for being late, since the presenter was made. Any thread.
    int32_t FramesDropped() const { return framesDropped.load(std::memory_order_relaxed); }

    // Graph thread. BeginFlush drops everything queued (and any end of stream) and refuses
    // samples until EndFlush.
    void BeginFlush();
    void EndFlush();

private:
    struct Entry {
        ComPtr<IMediaSample> sample;
        VideoPictureFormat format;
    };
    struct FrameTimes {
        bool valid = false;
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
    };
    enum class Mode { Stopped, Paused, Running };
    // More than any upstream allocator of the engine has buffers; a fuller queue waits.
    static constexpr int kCapacity = 8;
    using Lock = std::unique_lock<std::mutex>;

    void Loop();
    void PresentRunning(Lock& guard);
    void FinishWhenDue(Lock& guard);
    // Both take the head of the queue; `now` is the stream time at which it is shown.
    void Show(Lock& guard, REFERENCE_TIME now, const FrameTimes& times);
    // Without the lock: converts the entry's picture into the slot's back frame, at the size the
    // display shows it at; false when the sample holds less than its format promises.
    bool TakePicture(const Entry& entry, const FrameTimes& times);
    // The entry's picture as the converter reads it; null when the sample holds none.
    const AVFrame* PictureIn(const Entry& entry);
    void Drop(Lock& guard, const FrameTimes& times);
    void NoteStop(const FrameTimes& times);
    static FrameTimes TimesOf(IMediaSample* sample);
    void WaitFor(Lock& guard, REFERENCE_TIME span);
    // The stream time now; false without a clock.
    bool StreamTime(REFERENCE_TIME* now) const;
    Entry PopFront();
    // Empties the queue into `taken`, whose samples the caller releases without the lock.
    void TakeAll(std::array<Entry, kCapacity>* taken);
    void ResetStream();

    VideoFrameSlot* const slot;
    const std::function<void()> framePublished;
    const std::function<void()> streamEnded;

    std::mutex lock;
    std::condition_variable changed;
    std::thread thread;
    // Everything below is guarded by lock.
    Mode mode = Mode::Stopped;
    ComPtr<IReferenceClock> clock;
    REFERENCE_TIME runStart = 0;
    std::array<Entry, kCapacity> queue{};
    int head = 0;
    int count = 0;
    bool flushing = false;
    bool endQueued = false;
    bool endReported = false;
    bool prerolled = false;      // a frame was shown since the start or the last flush
    bool shownAny = false;       // ... and lastShownAt says when, in stream time
    REFERENCE_TIME lastShownAt = 0;
    bool stopKnown = false;      // lastStop holds the stop time of the last frame taken
    REFERENCE_TIME lastStop = 0;
    uint64_t generation = 0;     // counts flushes and stops: a frame converted before one is stale
    std::atomic<int32_t> framesDropped{0};
    // The presenting thread's own.
    PictureConverter converter;
    FrameOwner rows;  // how the converter reads a sample of RGB32 rows
};
