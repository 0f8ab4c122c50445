// The client area: the video on top at its own aspect ratio, centred; the information text
// below it (or everything above the control row without video); the bottom row holds the
// duration, the play/pause button and the position, one third of the width each.
#pragma once

#include <cstdint>

struct ControlBox {
    int32_t x, y, width, height;
};

struct WindowLayout {
    ControlBox video;  // meaningful only with video
    ControlBox info;
    ControlBox duration;
    ControlBox button;
    ControlBox position;
};

// The arrangement for a client area of width × height. A client area lower than three rows
// gives zero sizes, never negative ones.
WindowLayout ComputeLayout(int32_t width, int32_t height, int32_t rowHeight, bool hasVideo, int32_t videoWidth,
                           int32_t videoHeight);

// Applies ComputeLayout to the player's controls and video window (WM_SIZE).
void LayoutWindow(int32_t width, int32_t height);
