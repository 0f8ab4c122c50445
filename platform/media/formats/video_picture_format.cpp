#include "platform/media/formats/video_picture_format.h"

#include <cstring>

#include "platform/dshow/video_info.h"

namespace {

// Far beyond any real picture, and small enough that a picture's bytes fit an int32 length.
constexpr LONG kMaxSide = 16384;

}  // namespace

bool VideoPictureFormatOf(const AM_MEDIA_TYPE& type, VideoPictureFormat* format) {
    const bool pixels = type.subtype == MEDIASUBTYPE_RGB32;
    if (type.majortype != MEDIATYPE_Video || (!pixels && type.subtype != MEDIASUBTYPE_LumoraPictureTimes) ||
        type.formattype != FORMAT_VideoInfo) {
        return false;
    }
    if (type.pbFormat == nullptr || type.cbFormat < sizeof(VIDEOINFOHEADER)) return false;
    VIDEOINFOHEADER info;
    std::memcpy(&info, type.pbFormat, sizeof info);
    const BITMAPINFOHEADER& bitmap = info.bmiHeader;
    if (bitmap.biBitCount != 32 || bitmap.biCompression != BI_RGB) return false;
    if (bitmap.biWidth < 1 || bitmap.biWidth > kMaxSide) return false;
    if (bitmap.biHeight == 0 || bitmap.biHeight < -kMaxSide || bitmap.biHeight > kMaxSide) return false;
    format->width = bitmap.biWidth;
    format->height = bitmap.biHeight < 0 ? -bitmap.biHeight : bitmap.biHeight;
    format->bottomUp = bitmap.biHeight > 0;
    format->pixels = pixels;
    format->frameDuration = info.AvgTimePerFrame > 0 ? info.AvgTimePerFrame : 0;
    return true;
}
