/*
 * Keeps a process-wide list of the frames that displays take from their slots, each stamped with
 * the test's clock. The clock and shown size are atomics set by the test, while one mutex guards
 * the list. The size is read when a display is made, the clock at each frame.
 */
#include "tests/support/recording_display.h"

#include <atomic>
#include <mutex>

#include "platform/dshow/filter.h"

namespace {

std::atomic<IReferenceClock*> recordingClock{nullptr};
std::atomic<int> shownWidth{0};
std::atomic<int> shownHeight{0};

std::mutex& RecordLock() {
    static std::mutex lock;
    return lock;
}

std::vector<RecordedFrame>& Frames() {
    static std::vector<RecordedFrame> frames;
    return frames;
}

}  // namespace

std::unique_ptr<VideoDisplay> RecordingDisplay::Make(VideoFrameSlot& slot, FullScreenLeft) {
    slot.SetShownSize(shownWidth.load(), shownHeight.load());
    return std::make_unique<RecordingDisplay>(slot);
}

void RecordingDisplay::UseClock(IReferenceClock* clock) { recordingClock = clock; }

void RecordingDisplay::UseShownSize(int width, int height) {
    shownWidth = width;
    shownHeight = height;
}

std::vector<RecordedFrame> RecordingDisplay::Recorded() {
    std::lock_guard<std::mutex> guard(RecordLock());
    // The copy is made under the lock, so the caller's list stays unaffected by later frames or
    // Forget.
    return Frames();
}

void RecordingDisplay::Forget() {
    std::lock_guard<std::mutex> guard(RecordLock());
    Frames().clear();
}

void RecordingDisplay::FrameReady() {
    if (!slot.TakeLatest(&taken)) return;
    RecordedFrame recorded{taken, -1};
    IReferenceClock* clock = recordingClock.load();
    // The clock is read before the list is locked; a failed read is recorded as -1.
    if (clock != nullptr && FAILED(clock->GetTime(&recorded.clockTime))) recorded.clockTime = -1;
    std::lock_guard<std::mutex> guard(RecordLock());
    Frames().push_back(std::move(recorded));
}
