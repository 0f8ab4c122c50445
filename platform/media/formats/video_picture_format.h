// The pictures the video renderer takes: RGB32 (FORMAT_VideoInfo, BI_RGB, 32 bits) at any
// sensible size, rows top-down (negative height) or bottom-up (positive height). The same type
// with the subtype MEDIASUBTYPE_LumoraDecodedPicture carries each picture as the decoder made
// it, by reference (DecodedPictureOf), so that it is converted once, at the size it is shown
// at, by whoever shows it. A renderer that shows its pictures nowhere takes their times alone:
// the subtype MEDIASUBTYPE_LumoraPictureTimes, whose samples carry a picture's times and no
// pixels, so that no picture is converted or copied for nobody.
#pragma once

#include "platform/dshow/media_type.h"
#include "platform/dshow/reference_time.h"

constexpr GUID MEDIASUBTYPE_LumoraPictureTimes = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x61, 0x01}};
constexpr GUID MEDIASUBTYPE_LumoraDecodedPicture = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x61, 0x02}};

// What a sample of a picture format holds.
enum class PictureContent {
    Times,    // nothing but the picture's times
    Pixels,   // the RGB32 rows
    Decoded,  // the decoded picture, by reference
};

struct VideoPictureFormat {
    int width = 0;
    int height = 0;  // always positive
    bool bottomUp = false;
    PictureContent content = PictureContent::Pixels;
    REFERENCE_TIME frameDuration = 0;  // as the type states it (AvgTimePerFrame); 0: none

    // Bytes of one picture: rows of 32-bit pixels without padding.
    long long PictureBytes() const { return 4LL * width * height; }
    // Bytes a sample of this format holds.
    long long SampleBytes() const;
};

// Reads the picture format of an RGB32, decoded-picture or picture-times video type; false for
// any other type, a format block too short for VIDEOINFOHEADER, or a size outside 1 to 16384
// in either direction.
bool VideoPictureFormatOf(const AM_MEDIA_TYPE& type, VideoPictureFormat* format);
