/*
 * Swaps frames between the presenting thread and the GUI thread under a short lock, while the
 * wanted size travels separately in one atomic.
 */
#include "platform/media/video/video_frame_slot.h"

#include <utility>

void VideoFrameSlot::SetShownSize(int width, int height) {
    const bool given = width > 0 && height > 0;
    // One 64-bit store keeps the pair whole for readers: 1920 by 1080 becomes 1920 << 32 | 1080.
    shownSize.store(given ? (static_cast<uint64_t>(width) << 32) | static_cast<uint32_t>(height) : 0,
                    std::memory_order_relaxed);
}

void VideoFrameSlot::ShownSizeFor(int* width, int* height) const {
    const uint64_t shown = shownSize.load(std::memory_order_relaxed);
    // The caller's own picture size stays in place.
    if (shown == 0) return;
    *width = static_cast<int>(shown >> 32);
    *height = static_cast<int>(shown & 0xFFFFFFFFu);
}

VideoFrame& VideoFrameSlot::Back(int width, int height) {
    back.width = width;
    back.height = height;
    back.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    return back;
}

void VideoFrameSlot::Publish() {
    std::lock_guard<std::mutex> guard(lock);
    std::swap(back, latest);
    // Still fresh means the frame just swapped into back was never taken.
    if (fresh) passedOver.fetch_add(1, std::memory_order_relaxed);
    fresh = true;
}

bool VideoFrameSlot::TakeLatest(VideoFrame* shown) {
    std::lock_guard<std::mutex> guard(lock);
    if (!fresh) return false;
    // The GUI's old frame lands in latest, and the next Publish makes it the back frame to refill.
    std::swap(latest, *shown);
    fresh = false;
    return true;
}
