/*
 * Splits the client area into boxes by arithmetic alone in ComputeLayout; LayoutWindow then moves
 * the controls and the video window into them. Rows are counted up from the bottom edge in units
 * of rowHeight: one for the controls, two for the information text under a video, and what remains
 * goes to the video.
 */
#include "app/layout.h"

#include <algorithm>

#include "app/player_state.h"
#include "platform/win32/desktop/geometry.h"

namespace {

ControlBox Box(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {x, y, std::max(width, 0), std::max(height, 0)};
}

// Fits the video into width × g keeping its aspect ratio; equal scales fill the width.
ControlBox FitVideo(int32_t width, int32_t g, int32_t videoWidth, int32_t videoHeight) {
    // Needs non-zero video dimensions. For a 640 × 480 video in 800 × 300, sx is 1.25 and sy
    // 0.625, so the height is the limit: the width becomes 400 and x is 200.
    const double sx = static_cast<double>(width) / videoWidth;
    const double sy = static_cast<double>(g) / videoHeight;
    if (sx > sy) {
        const auto fitted = static_cast<int32_t>(videoWidth * sy + 0.5);
        return Box((width - fitted) / 2, 0, fitted, g);
    }
    const auto fitted = static_cast<int32_t>(videoHeight * sx + 0.5);
    return Box(0, (g - fitted) / 2, width, fitted);
}

void Place(HWND control, const ControlBox& box, BOOL repaint) {
    MoveWindow(control, box.x, box.y, box.width, box.height, repaint);
}

}  // namespace

WindowLayout ComputeLayout(int32_t width, int32_t height, int32_t rowHeight, bool hasVideo, int32_t videoWidth,
                           int32_t videoHeight) {
    const int32_t r = rowHeight;
    const int32_t third = width / 3;
    WindowLayout layout = {};
    if (hasVideo) {
        const int32_t g = std::max(height - 3 * r, 0);
        layout.video = FitVideo(width, g, videoWidth, videoHeight);
        layout.info = Box(0, height - 3 * r, width, 2 * r);
    } else {
        layout.info = Box(0, 0, width, height - r);
    }
    layout.duration = Box(0, height - r, third, r);
    // Takes what the integer division leaves over: a width of 100 is split into 33, 33 and 34.
    layout.position = Box(2 * third, height - r, width - 2 * third, r);
    layout.button = Box(third, height - r, third, r);
    return layout;
}

void LayoutWindow(int32_t width, int32_t height) {
    const WindowLayout layout = ComputeLayout(width, height, player.rowHeight, player.hasVideo, player.videoWidth,
                                              player.videoHeight);
    // hasVideo is set only after the videoWindow pointer has been checked, so it guards this call
    // too.
    if (player.hasVideo) {
        const ControlBox& video = layout.video;
        player.videoWindow->SetWindowPosition(video.x, video.y, video.width, video.height);
    }
    Place(player.infoEdit, layout.info, FALSE);
    Place(player.durationEdit, layout.duration, FALSE);
    Place(player.positionEdit, layout.position, FALSE);
    Place(player.playButton, layout.button, TRUE);
}
