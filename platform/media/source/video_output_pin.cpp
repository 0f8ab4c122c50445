#include "platform/media/source/detail/video_output_pin.h"

#include <cstring>

#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/video_info.h"
#include "platform/media/formats/video_picture_format.h"
#include "platform/media/samples/media_type_enumerator.h"
#include "platform/media/source/media_source.h"

namespace {

// Enough to decode one picture while the renderer holds one on screen and one waiting.
constexpr LONG kBufferCount = 3;

class VideoOutputPin final : public SourceStreamPin {
public:
    VideoOutputPin(MediaSource* source, CriticalSection* lock, std::unique_ptr<VideoDecoder> decoder)
        : SourceStreamPin(source, lock, u"Video"), decoder(std::move(decoder)) {
        connected.width = this->decoder->Width();
        connected.height = this->decoder->Height();
    }
    ~VideoOutputPin() override { StopStreaming(); }

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override {
        VideoPictureFormat format;
        if (type == nullptr || !VideoPictureFormatOf(*type, &format)) return VFW_E_TYPE_NOT_ACCEPTED;
        return format.width == decoder->Width() && format.height == decoder->Height() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type) override {
        RETURN_IF_FAILED(OutputPinBase::AdoptMediaType(type));
        VideoPictureFormatOf(*type, &connected);
        return S_OK;
    }

    // The pictures' times alone first: a renderer that shows nothing takes them, and one that
    // shows the pictures refuses them and takes the pixels.
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override {
        if (types == nullptr) return E_POINTER;
        auto times = PictureType(MEDIASUBTYPE_LumoraPictureTimes);
        auto pixels = PictureType(MEDIASUBTYPE_RGB32);
        if (!times || !pixels) return E_OUTOFMEMORY;
        *types = MediaTypeEnumerator::Create({times, pixels});
        return S_OK;
    }

    void Restart(REFERENCE_TIME position) override { decoder->Restart(position); }

    void ChooseStreams(bool isConnected) override { Source()->File().SetStreamRead(decoder->Stream(), isConnected); }

private:
    // The type of top-down pictures of the native size with `subtype`; null when out of memory.
    std::shared_ptr<MediaTypeRecord> PictureType(const GUID& subtype) const {
        VIDEOINFOHEADER info{};
        info.AvgTimePerFrame = decoder->FrameDuration();
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = decoder->Width();
        info.bmiHeader.biHeight = -decoder->Height();  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        info.bmiHeader.biSizeImage = static_cast<DWORD>(decoder->Width()) * static_cast<DWORD>(decoder->Height()) * 4;
        auto record = std::make_shared<MediaTypeRecord>();
        record->majortype = MEDIATYPE_Video;
        record->subtype = subtype;
        record->lSampleSize = subtype == MEDIASUBTYPE_RGB32 ? info.bmiHeader.biSizeImage : 0;
        record->formattype = FORMAT_VideoInfo;
        record->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof info));
        if (record->pbFormat == nullptr) return nullptr;
        std::memcpy(record->pbFormat, &info, sizeof info);
        record->cbFormat = sizeof info;
        return record;
    }

    BufferNeeds Buffers() const override {
        const auto sampleBytes = static_cast<LONG>(connected.SampleBytes());
        return {kBufferCount, sampleBytes, sampleBytes};
    }

    // Decodes the next picture.
    bool DecodeAhead() override { return decoder->Next(&pictureStart, &pictureStop) == S_OK; }

    // Not filled when the picture cannot be converted, and the picture is skipped.
    Filling Fill(IMediaSample* sample, REFERENCE_TIME segmentStart) override {
        if (!FillPicture(sample)) return {false, false};
        REFERENCE_TIME start = pictureStart - segmentStart;
        REFERENCE_TIME stop = pictureStop - segmentStart;
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        return {true, false};
    }

    // Converts the decoded picture into the sample. For the times alone the sample stays
    // empty, yet a picture that could not be converted is skipped just the same, so both
    // kinds of connection carry the same pictures.
    bool FillPicture(IMediaSample* sample) {
        if (!connected.pixels) return decoder->CanConvert() && SUCCEEDED(sample->SetActualDataLength(0));
        const auto pictureBytes = static_cast<LONG>(connected.PictureBytes());
        const int rowBytes = connected.width * 4;
        BYTE* buffer = nullptr;
        if (FAILED(sample->GetPointer(&buffer)) || sample->GetSize() < pictureBytes) return false;
        BYTE* firstRow = connected.bottomUp ? buffer + static_cast<size_t>(rowBytes) * (connected.height - 1) : buffer;
        if (!decoder->Convert(firstRow, connected.bottomUp ? -rowBytes : rowBytes)) return false;
        sample->SetActualDataLength(pictureBytes);
        return true;
    }

    std::unique_ptr<VideoDecoder> decoder;
    VideoPictureFormat connected;
    REFERENCE_TIME pictureStart = 0;  // media times of the decoded picture
    REFERENCE_TIME pictureStop = 0;
};

}  // namespace

std::unique_ptr<SourceStreamPin> MakeVideoOutputPin(MediaSource* source, CriticalSection* lock,
                                                    std::unique_ptr<VideoDecoder> decoder) {
    return std::make_unique<VideoOutputPin>(source, lock, std::move(decoder));
}
