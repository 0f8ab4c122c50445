#include "platform/media/source/detail/video_output_pin.h"

#include <algorithm>
#include <cstring>

#include "framework/task_string.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/video_info.h"
#include "platform/media/samples/media_type_enumerator.h"
#include "platform/media/source/media_source.h"

namespace {

// Enough to decode one picture while the renderer holds one on screen and one waiting.
constexpr LONG kBufferCount = 3;

}  // namespace

VideoOutputPin::VideoOutputPin(MediaSource* source, CriticalSection* lock, std::unique_ptr<VideoDecoder> decoder)
    : OutputPinBase(source, lock, u"Video"), source(source), decoder(std::move(decoder)) {
    connected.width = this->decoder->Width();
    connected.height = this->decoder->Height();
}

VideoOutputPin::~VideoOutputPin() { StopStreaming(); }

HRESULT VideoOutputPin::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMediaSeeking) return HandOutInterface(static_cast<IMediaSeeking*>(this), object);
    return OutputPinBase::InnerQueryInterface(iid, object);
}

HRESULT VideoOutputPin::VetMediaType(const AM_MEDIA_TYPE* type) {
    VideoPictureFormat format;
    if (type == nullptr || !VideoPictureFormatOf(*type, &format)) return VFW_E_TYPE_NOT_ACCEPTED;
    return format.width == decoder->Width() && format.height == decoder->Height() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT VideoOutputPin::AdoptMediaType(const AM_MEDIA_TYPE* type) {
    RETURN_IF_FAILED(OutputPinBase::AdoptMediaType(type));
    VideoPictureFormatOf(*type, &connected);
    return S_OK;
}

HRESULT VideoOutputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types == nullptr) return E_POINTER;
    auto record = std::make_shared<MediaTypeRecord>();
    VIDEOINFOHEADER info{};
    info.AvgTimePerFrame = decoder->FrameDuration();
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = decoder->Width();
    info.bmiHeader.biHeight = -decoder->Height();  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(decoder->Width()) * static_cast<DWORD>(decoder->Height()) * 4;
    record->majortype = MEDIATYPE_Video;
    record->subtype = MEDIASUBTYPE_RGB32;
    record->lSampleSize = info.bmiHeader.biSizeImage;
    record->formattype = FORMAT_VideoInfo;
    record->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof info));
    if (record->pbFormat == nullptr) return E_OUTOFMEMORY;
    std::memcpy(record->pbFormat, &info, sizeof info);
    record->cbFormat = sizeof info;
    *types = MediaTypeEnumerator::Create({record});
    return S_OK;
}

HRESULT VideoOutputPin::QueryId(LPWSTR* id) { return DuplicateTaskString(u"Video", id); }

HRESULT VideoOutputPin::SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) {
    const auto pictureBytes = static_cast<LONG>(connected.PictureBytes());
    ALLOCATOR_PROPERTIES wanted = *requested;
    wanted.cBuffers = std::max(wanted.cBuffers, kBufferCount);
    wanted.cbBuffer = std::max(wanted.cbBuffer, pictureBytes);
    ALLOCATOR_PROPERTIES actual{};
    RETURN_IF_FAILED(allocator->SetProperties(&wanted, &actual));
    return actual.cbBuffer >= pictureBytes && actual.cBuffers >= 1 ? S_OK : E_FAIL;
}

HRESULT VideoOutputPin::GetDuration(LONGLONG* duration) {
    if (duration == nullptr) return E_POINTER;
    *duration = source->File().Duration();
    return S_OK;
}

HRESULT VideoOutputPin::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

HRESULT VideoOutputPin::GetCurrentPosition(LONGLONG* current) {
    if (current == nullptr) return E_POINTER;
    *current = source->SegmentStart();
    return S_OK;
}

HRESULT VideoOutputPin::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG*, DWORD) {
    if (current == nullptr || (currentFlags & AM_SEEKING_AbsolutePositioning) == 0) return S_OK;
    return source->SeekTo(*current);
}

void VideoOutputPin::StartStreaming(REFERENCE_TIME position) {
    StopStreaming();
    stopRequested = false;
    streamer = std::thread(&VideoOutputPin::Stream, this, position);
}

void VideoOutputPin::StopStreaming() {
    stopRequested = true;
    if (streamer.joinable()) streamer.join();
}

void VideoOutputPin::Stream(REFERENCE_TIME segmentStart) {
    PassNewSegment(segmentStart, source->File().Duration(), 1.0);
    bool first = true;
    while (!stopRequested) {
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        if (decoder->Next(&start, &stop) != S_OK) {
            if (!stopRequested) PassEndOfStream();
            return;
        }
        IMediaSample* sample = nullptr;
        // Fails once the allocator is decommitted: the filter is stopping.
        if (FAILED(GetOutputBuffer(&sample, nullptr, nullptr, 0))) return;
        const HRESULT delivered = Deliver(sample, start - segmentStart, stop - segmentStart, first);
        sample->Release();
        if (FAILED(delivered)) return;
        first = first && delivered != S_OK;
    }
}

HRESULT VideoOutputPin::Deliver(IMediaSample* sample, REFERENCE_TIME start, REFERENCE_TIME stop, bool first) {
    const auto pictureBytes = static_cast<LONG>(connected.PictureBytes());
    const int rowBytes = connected.width * 4;
    BYTE* buffer = nullptr;
    if (FAILED(sample->GetPointer(&buffer)) || sample->GetSize() < pictureBytes) return S_FALSE;
    BYTE* firstRow = connected.bottomUp ? buffer + static_cast<size_t>(rowBytes) * (connected.height - 1) : buffer;
    if (!decoder->Convert(firstRow, connected.bottomUp ? -rowBytes : rowBytes)) return S_FALSE;
    sample->SetActualDataLength(pictureBytes);
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    if (first) sample->SetDiscontinuity(TRUE);
    return PassSample(sample);
}
