// The hand-over of pictures from the video renderer's presenting thread to the GUI thread:
// three frames that change hands by swapping, so neither side waits for the other's copy or
// paint and nothing is allocated once the frames have their size. The presenter fills its
// back frame and publishes it; the GUI thread takes the latest published frame in exchange
// for the one it showed before. Only the swaps take the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/dshow/reference_time.h"

// One picture as the window draws it: top-down rows of 32-bit pixels, bytes blue, green,
// red and 0xFF.
struct VideoFrame {
    int width = 0;
    int height = 0;
    REFERENCE_TIME start = 0;  // the sample's start time
    std::vector<uint32_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
};

class VideoFrameSlot {
public:
    // The frame to fill next, sized for the picture (its memory is reused). Presenting thread.
    VideoFrame& Back(int width, int height);
    // Makes the back frame the latest; a latest frame nobody took is dropped. Presenting thread.
    void Publish();
    // Swaps the latest frame into *shown when one was published since the last call, and
    // says whether it did. GUI thread.
    bool TakeLatest(VideoFrame* shown);
    // Published frames nobody took before the next came. Any thread.
    int32_t FramesPassedOver() const { return passedOver.load(std::memory_order_relaxed); }

private:
    std::mutex lock;
    std::atomic<int32_t> passedOver{0};
    VideoFrame back;
    VideoFrame latest;  // guarded by lock
    bool fresh = false;  // guarded by lock
};
