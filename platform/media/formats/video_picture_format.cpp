/*
 * Reads a video media type into the picture format it describes and tells how many bytes a sample
 * of that format takes. The subtype alone decides the content. Size, row order and duration come
 * from the VIDEOINFOHEADER, which has to state 32-bit BI_RGB for all three contents.
 */
#include "platform/media/formats/video_picture_format.h"

#include <cstring>

#include "platform/dshow/video_info.h"
#include "platform/media/formats/decoded_picture.h"

namespace {

// Far beyond any real picture, and small enough that a picture's bytes fit an int32 length.
constexpr LONG kMaxSide = 16384;

bool ContentOf(const GUID& subtype, PictureContent* content) {
    if (subtype == MEDIASUBTYPE_RGB32) {
        *content = PictureContent::Pixels;
    } else if (subtype == MEDIASUBTYPE_LumoraDecodedPicture) {
        *content = PictureContent::Decoded;
    } else if (subtype == MEDIASUBTYPE_LumoraPictureTimes) {
        *content = PictureContent::Times;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// At 1920 × 1080, pixels take 4 × 1920 × 1080 = 8294400 bytes; the other two contents do not
// depend on the size.
long long VideoPictureFormat::SampleBytes() const {
    switch (content) {
    case PictureContent::Pixels: return PictureBytes();
    case PictureContent::Decoded: return kDecodedPictureBytes;
    case PictureContent::Times: return 0;
    }
    return 0;
}

bool VideoPictureFormatOf(const AM_MEDIA_TYPE& type, VideoPictureFormat* format) {
    PictureContent content = PictureContent::Pixels;
    if (type.majortype != MEDIATYPE_Video || !ContentOf(type.subtype, &content) || type.formattype != FORMAT_VideoInfo) {
        return false;
    }
    if (type.pbFormat == nullptr || type.cbFormat < sizeof(VIDEOINFOHEADER)) return false;
    VIDEOINFOHEADER info;
    std::memcpy(&info, type.pbFormat, sizeof info);
    const BITMAPINFOHEADER& bitmap = info.bmiHeader;
    if (bitmap.biBitCount != 32 || bitmap.biCompression != BI_RGB) return false;
    if (bitmap.biWidth < 1 || bitmap.biWidth > kMaxSide) return false;
    // Has to come before the negation below, which would overflow for the lowest LONG. A height of
    // -1080 passes and becomes 1080 with top-down rows.
    if (bitmap.biHeight == 0 || bitmap.biHeight < -kMaxSide || bitmap.biHeight > kMaxSide) return false;
    // `*format` is written only from here on, after the last check.
    format->width = bitmap.biWidth;
    format->height = bitmap.biHeight < 0 ? -bitmap.biHeight : bitmap.biHeight;
    format->bottomUp = bitmap.biHeight > 0;
    format->content = content;
    format->frameDuration = info.AvgTimePerFrame > 0 ? info.AvgTimePerFrame : 0;
    return true;
}
