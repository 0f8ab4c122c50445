// The video format block of FORMAT_VideoInfo.
#pragma once

#include "platform/com/rect.h"
#include "platform/dshow/reference_time.h"

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // With BI_RGB, a positive height means the rows are stored bottom-up, a negative one top-down.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    // Counted in 100-nanosecond units: 25 frames per second gives 10000000 / 25 = 400000.
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};

constexpr DWORD BI_RGB = 0;
