#include "platform/media/video/detail/video_presenter.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/dshow/errors.h"
#include "platform/media/formats/decoded_picture.h"

namespace {

// The longest single wait: the clock may jump or stand still (a paused audio device), so the
// due time is looked at again at least this often.
constexpr REFERENCE_TIME kLongestWait = UNITS / 20;
// A late frame is shown anyway once nothing has been shown for this long.
constexpr REFERENCE_TIME kFreezeLimit = UNITS / 2;

// The picture is converted on a few threads, so that a large one is shown little later than due.
constexpr unsigned kMostConverterThreads = 4;

int ConverterThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, kMostConverterThreads));
}

// The RGB32 rows of a sample; null when it holds less than one picture.
const BYTE* RowsOf(IMediaSample* sample, const VideoPictureFormat& format) {
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || data == nullptr) return nullptr;
    return sample->GetActualDataLength() < format.PictureBytes() ? nullptr : data;
}

}  // namespace

VideoPresenter::FrameTimes VideoPresenter::TimesOf(IMediaSample* sample) {
    FrameTimes times;
    times.valid = SUCCEEDED(sample->GetTime(&times.start, &times.stop));
    if (times.valid && times.stop < times.start) times.stop = times.start;
    return times;
}

VideoPresenter::VideoPresenter(VideoFrameSlot* slot, std::function<void()> framePublished, std::function<void()> streamEnded)
    : slot(slot), framePublished(std::move(framePublished)), streamEnded(std::move(streamEnded)),
      converter(ConverterThreads()), rows(av_frame_alloc()) {}

VideoPresenter::~VideoPresenter() { Stop(); }

void VideoPresenter::Start() {
    Lock guard(lock);
    if (mode != Mode::Stopped) return;
    mode = Mode::Paused;
    flushing = false;
    ResetStream();
    thread = std::thread(&VideoPresenter::Loop, this);
}

void VideoPresenter::Pause() {
    Lock guard(lock);
    if (mode == Mode::Stopped) return;
    mode = Mode::Paused;
    changed.notify_all();
}

void VideoPresenter::Run(IReferenceClock* runClock, REFERENCE_TIME start) {
    Lock guard(lock);
    if (mode == Mode::Stopped) return;
    clock = ComPtr<IReferenceClock>::Share(runClock);
    runStart = start;
    mode = Mode::Running;
    changed.notify_all();
}

void VideoPresenter::Stop() {
    // The samples and the clock go once the thread has ended.
    std::array<Entry, kCapacity> taken;
    ComPtr<IReferenceClock> oldClock;
    {
        Lock guard(lock);
        mode = Mode::Stopped;
        TakeAll(&taken);
        oldClock = std::move(clock);
        ++generation;
        changed.notify_all();
    }
    if (thread.joinable()) thread.join();
}

HRESULT VideoPresenter::Queue(IMediaSample* sample, const VideoPictureFormat& format) {
    Lock guard(lock);
    changed.wait(guard, [&] { return count < kCapacity || flushing || mode == Mode::Stopped; });
    if (mode == Mode::Stopped) return VFW_E_WRONG_STATE;
    if (flushing) return S_FALSE;
    queue[(head + count) % kCapacity] = Entry{ComPtr<IMediaSample>::Share(sample), format};
    ++count;
    changed.notify_all();
    return S_OK;
}

HRESULT VideoPresenter::QueueEnd() {
    Lock guard(lock);
    if (mode == Mode::Stopped) return VFW_E_WRONG_STATE;
    if (flushing) return S_FALSE;
    endQueued = true;
    changed.notify_all();
    return S_OK;
}

bool VideoPresenter::WaitForPreroll(std::chrono::milliseconds limit) {
    Lock guard(lock);
    // True can also mean that there is no picture to wait for: the stream ended, a flush began or
    // the mode left Paused. Only the timeout gives false.
    return changed.wait_for(guard, limit, [&] { return prerolled || endQueued || flushing || mode != Mode::Paused; });
}

void VideoPresenter::BeginFlush() {
    // The samples go once the lock is left.
    std::array<Entry, kCapacity> taken;
    {
        Lock guard(lock);
        flushing = true;
        TakeAll(&taken);
        ResetStream();
        changed.notify_all();
    }
}

void VideoPresenter::EndFlush() {
    Lock guard(lock);
    flushing = false;
    changed.notify_all();
}

void VideoPresenter::ResetStream() {
    endQueued = false;
    endReported = false;
    prerolled = false;
    shownAny = false;
    stopKnown = false;
    ++generation;
}

void VideoPresenter::TakeAll(std::array<Entry, kCapacity>* taken) {
    const int taking = count;
    for (int i = 0; i < taking; ++i) (*taken)[i] = PopFront();
}

VideoPresenter::Entry VideoPresenter::PopFront() {
    Entry entry = std::move(queue[head]);
    queue[head] = Entry{};
    head = (head + 1) % kCapacity;
    --count;
    changed.notify_all();
    return entry;
}

void VideoPresenter::Loop() {
    Lock guard(lock);
    while (mode != Mode::Stopped) {
        if (count == 0) {
            if (mode == Mode::Running && endQueued && !endReported) {
                FinishWhenDue(guard);
            } else {
                changed.wait(guard);
            }
        } else if (mode == Mode::Running) {
            PresentRunning(guard);
        } else if (!prerolled) {
            const FrameTimes times = TimesOf(queue[head].sample.Get());
            Show(guard, times.valid ? times.start : 0, times);
        } else {
            changed.wait(guard);
        }
    }
}

// One step for the frame at the head of the queue: wait for its time, drop it or show it.
void VideoPresenter::PresentRunning(Lock& guard) {
    const FrameTimes times = TimesOf(queue[head].sample.Get());
    REFERENCE_TIME now = 0;
    if (!times.valid || !StreamTime(&now)) {
        Show(guard, now, times);
    } else if (now < times.start) {
        WaitFor(guard, times.start - now);
    } else if (now >= times.stop && shownAny && now - lastShownAt < kFreezeLimit) {
        Drop(guard, times);
    } else {
        Show(guard, now, times);
    }
}

void VideoPresenter::FinishWhenDue(Lock& guard) {
    REFERENCE_TIME now = 0;
    // The last frame keeps its full duration before the end is reported; with no known stop time
    // or no clock the end is reported at once.
    if (stopKnown && StreamTime(&now) && now < lastStop) {
        WaitFor(guard, lastStop - now);
        return;
    }
    // Set before the lock is released: a flush during the callback clears it, and setting it
    // afterwards would suppress the next stream's end.
    endReported = true;
    guard.unlock();
    streamEnded();
    guard.lock();
}

void VideoPresenter::Show(Lock& guard, REFERENCE_TIME now, const FrameTimes& times) {
    Entry entry = PopFront();
    const uint64_t seen = generation;
    guard.unlock();
    const bool taken = TakePicture(entry, times);
    entry.sample.Reset();
    guard.lock();
    // A flush or a stop while converting makes the frame stale.
    if (!taken || seen != generation) return;
    shownAny = true;
    lastShownAt = now;
    NoteStop(times);
    if (slot != nullptr) {
        slot->Publish();
        guard.unlock();
        framePublished();
        guard.lock();
    }
    // Only now is the picture with the display: a wait for the preroll ends here.
    if (seen == generation) prerolled = true;
    changed.notify_all();
}

bool VideoPresenter::TakePicture(const Entry& entry, const FrameTimes& times) {
    const VideoPictureFormat& format = entry.format;
    // The times alone carry no picture: enough when nothing shows it, nothing to show.
    if (format.content == PictureContent::Times) return slot == nullptr;
    const AVFrame* picture = PictureIn(entry);
    if (picture == nullptr) return false;
    if (slot == nullptr) return true;
    int width = format.width;
    int height = format.height;
    slot->ShownSizeFor(&width, &height);
    VideoFrame& frame = slot->Back(width, height);
    if (!converter.Convert(*picture, width, height, reinterpret_cast<uint8_t*>(frame.pixels.data()), width * 4)) return false;
    frame.pictureWidth = format.width;
    frame.pictureHeight = format.height;
    frame.start = times.valid ? times.start : 0;
    return true;
}

const AVFrame* VideoPresenter::PictureIn(const Entry& entry) {
    if (entry.format.content == PictureContent::Decoded) return DecodedPictureOf(entry.sample.Get());
    const BYTE* data = RowsOf(entry.sample.Get(), entry.format);
    if (data == nullptr || !rows) return nullptr;
    // The fourth byte of RGB32 is undefined: the converter reads it as padding and writes 255.
    const int rowBytes = entry.format.width * 4;
    AVFrame& frame = *rows;
    frame.format = AV_PIX_FMT_BGR0;
    frame.width = entry.format.width;
    frame.height = entry.format.height;
    BYTE* first = const_cast<BYTE*>(data);
    if (entry.format.bottomUp) first += static_cast<size_t>(rowBytes) * (entry.format.height - 1);
    frame.data[0] = first;
    frame.linesize[0] = entry.format.bottomUp ? -rowBytes : rowBytes;
    return &frame;
}

void VideoPresenter::Drop(Lock& guard, const FrameTimes& times) {
    framesDropped.fetch_add(1, std::memory_order_relaxed);
    Entry entry = PopFront();
    NoteStop(times);
    guard.unlock();
    entry.sample.Reset();
    guard.lock();
}

void VideoPresenter::NoteStop(const FrameTimes& times) {
    if (!times.valid) return;
    stopKnown = true;
    lastStop = times.stop;
}

void VideoPresenter::WaitFor(Lock& guard, REFERENCE_TIME span) {
    const REFERENCE_TIME wait = std::min(span, kLongestWait);
    // Reference time counts units of 100 ns, ten to a microsecond. Adding one rounds up, so a span
    // of 5 units waits 1 microsecond instead of spinning on a zero wait.
    changed.wait_for(guard, std::chrono::microseconds(wait / 10 + 1));
}

bool VideoPresenter::StreamTime(REFERENCE_TIME* now) const {
    REFERENCE_TIME time = 0;
    if (!clock || FAILED(clock->GetTime(&time))) return false;
    *now = time - runStart;
    return true;
}
