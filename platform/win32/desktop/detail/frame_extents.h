// The frame a window manager puts around top-level windows (_NET_FRAME_EXTENTS: left, right,
// top, bottom) and the frame metrics derived from it. GUI thread only.
#pragma once

#include <cstdint>
#include <optional>

class XConnection;

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

inline bool operator==(const FrameExtents& a, const FrameExtents& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

// What the window manager has put on `window`'s _NET_FRAME_EXTENTS, if anything.
std::optional<FrameExtents> ReadFrameExtents(XConnection& x, uint32_t window);

// The frame of an ordinary top-level window, measured once per process on a window that is
// never mapped: asked for with _NET_REQUEST_FRAME_EXTENTS, waited for a bounded time. No
// frame when no EWMH window manager runs; a typical frame when the manager does not answer.
FrameExtents StandardFrameExtents();

// The frame of a top-level window: its own extents once the window manager has set them,
// until then the standard frame. Read from the server only when they have changed.
FrameExtents FrameExtentsOf(uint32_t window);

// SM_CXFRAME, SM_CYFRAME and SM_CYCAPTION chosen so that 2 × SM_CXFRAME is left + right
// (rounded up when odd) and 2 × SM_CYFRAME + SM_CYCAPTION is exactly top + bottom; 0 for any
// other index.
int FrameMetric(const FrameExtents& frame, int index);

// Asks the window manager to put `window`'s frame extents on it before it is mapped; does not
// wait for the answer.
void RequestFrameExtents(uint32_t window);
