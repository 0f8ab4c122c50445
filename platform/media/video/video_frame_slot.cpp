#include "platform/media/video/video_frame_slot.h"

#include <utility>

VideoFrame& VideoFrameSlot::Back(int width, int height) {
    back.width = width;
    back.height = height;
    back.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    return back;
}

void VideoFrameSlot::Publish() {
    std::lock_guard<std::mutex> guard(lock);
    std::swap(back, latest);
    if (fresh) passedOver.fetch_add(1, std::memory_order_relaxed);
    fresh = true;
}

bool VideoFrameSlot::TakeLatest(VideoFrame* shown) {
    std::lock_guard<std::mutex> guard(lock);
    if (!fresh) return false;
    std::swap(latest, *shown);
    fresh = false;
    return true;
}
