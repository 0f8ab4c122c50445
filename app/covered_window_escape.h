// While the user works elsewhere, the player measures how much of the rectangle it is
// heading for is covered, tries one escape, trim or grow-back candidate per tick, adopts it
// when it is less covered, and glides to the adopted rectangle in ten ticks. While the player
// itself is active nothing moves and the destination follows the window.
#pragma once

#include <cstdint>

#include "platform/com/rect.h"

// The margins beside the video when it is fitted into the video area of a window of
// width × height (0 without video). At most one of them is non-zero.
struct SpareMargins {
    int32_t width;
    int32_t height;
};
SpareMargins ComputeSpareMargins(int32_t width, int32_t height);

// One glide step from the window's rectangle `current` toward `target`, the k-th of ten.
RECT GlideRect(const RECT& current, const RECT& target, int32_t k);

// The second half of every timer tick. GUI thread.
void EscapeStep();
