/*
 * Offers one media type, uncompressed RGB32 at the stream's size, yet refuses every connection:
 * VetMediaType and SizeBuffers both fail, so the offer only describes the picture.
 */
#include "platform/media/video_output_pin.h"

#include <cstring>

#include "framework/task_string.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/video_info.h"
#include "platform/media/media_source.h"
#include "platform/media/media_type_enumerator.h"

VideoOutputPin::VideoOutputPin(MediaSource* source, CriticalSection* lock, const AVStream& stream)
    : OutputPinBase(source, lock, u"Video"), width(stream.codecpar->width), height(stream.codecpar->height) {
    const AVRational rate = stream.avg_frame_rate;
    // The duration of a frame in units of 100 ns: a rate of 25/1 gives 400000, and 30000/1001
    // gives 333667 after rounding. A rate without a positive numerator and denominator leaves 0.
    frameTime = rate.num > 0 && rate.den > 0 ? av_rescale(UNITS, rate.den, rate.num) : 0;
}

HRESULT VideoOutputPin::VetMediaType(const AM_MEDIA_TYPE*) { return VFW_E_TYPE_NOT_ACCEPTED; }

HRESULT VideoOutputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types == nullptr) return E_POINTER;
    auto record = std::make_shared<MediaTypeRecord>();
    VIDEOINFOHEADER info{};
    info.AvgTimePerFrame = frameTime;
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Four bytes a pixel with no padding between rows: 1920 by 1080 gives 8294400 bytes.
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    record->majortype = MEDIATYPE_Video;
    record->subtype = MEDIASUBTYPE_RGB32;
    record->lSampleSize = info.bmiHeader.biSizeImage;
    record->formattype = FORMAT_VideoInfo;
    // The format block has to be task memory, because holders of an AM_MEDIA_TYPE free it with
    // CoTaskMemFree.
    record->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof info));
    if (record->pbFormat == nullptr) return E_OUTOFMEMORY;
    std::memcpy(record->pbFormat, &info, sizeof info);
    record->cbFormat = sizeof info;
    *types = MediaTypeEnumerator::Create({record});
    return S_OK;
}

HRESULT VideoOutputPin::QueryId(LPWSTR* id) { return DuplicateTaskString(u"Video", id); }

HRESULT VideoOutputPin::SizeBuffers(IMemAllocator*, ALLOCATOR_PROPERTIES*) { return VFW_E_TYPE_NOT_ACCEPTED; }
