// Screen geometry shared by the window system and the video formats.
#pragma once

#include "platform/com/types.h"

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};
