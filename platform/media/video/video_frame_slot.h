// The hand-over of pictures from the video renderer's presenting thread to the GUI thread:
// three frames that change hands by swapping, so neither side waits for the other's
// conversion or paint and nothing is allocated once the frames have their size. The presenter
// converts each picture into its back frame, at the size the display shows pictures at, and
// publishes it; the GUI thread takes the latest published frame in exchange for the one it
// showed before. Only the swaps take the lock.
#pragma once

#include <atomic>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/dshow/reference_time.h"

// One picture as the window draws it: top-down rows of 32-bit pixels, bytes blue, green,
// red and 0xFF, at the size it is shown at, converted from a picture of the video's own size.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int pictureWidth = 0;  // the video's own size
    int pictureHeight = 0;
    REFERENCE_TIME start = 0;  // the sample's start time
    std::vector<uint32_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
};

class VideoFrameSlot {
public:
    // The size in pixels the display shows pictures at; 0 by 0 (as at first) for the
    // pictures' own size. Any thread.
    void SetShownSize(int width, int height);
    // The size to convert a picture of `width` × `height` to. Any thread.
    void ShownSizeFor(int* width, int* height) const;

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
    // The shown width in the high half, the height in the low half; 0 for none.
    std::atomic<uint64_t> shownSize{0};
    std::mutex lock;
    std::atomic<int32_t> passedOver{0};
    VideoFrame back;
    VideoFrame latest;  // guarded by lock
    bool fresh = false;  // guarded by lock
};
