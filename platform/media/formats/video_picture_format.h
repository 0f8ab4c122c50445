// The pictures the video renderer takes: RGB32 (FORMAT_VideoInfo, BI_RGB, 32 bits) at any
// sensible size, rows top-down (negative height) or bottom-up (positive height).
#pragma once

#include "platform/dshow/media_type.h"

struct VideoPictureFormat {
    int width = 0;
    int height = 0;  // always positive
    bool bottomUp = false;

    // Bytes of one picture: rows of 32-bit pixels without padding.
    long long PictureBytes() const { return 4LL * width * height; }
};

// Reads the picture format of an RGB32 video type; false for any other type, a format block
// too short for VIDEOINFOHEADER, or a size outside 1 to 16384 in either direction.
bool VideoPictureFormatOf(const AM_MEDIA_TYPE& type, VideoPictureFormat* format);
