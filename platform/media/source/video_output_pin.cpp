#include "platform/media/source/detail/video_output_pin.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/video_info.h"
#include "platform/media/formats/decoded_picture.h"
#include "platform/media/formats/video_picture_format.h"
#include "platform/media/samples/media_type_enumerator.h"
#include "platform/media/source/media_source.h"

namespace {

// Enough to decode one picture while the renderer holds one on screen and one waiting.
constexpr LONG kBufferCount = 3;
// Decoded pictures cost the buffers nothing: one more lets the decoder run a picture ahead.
constexpr LONG kDecodedBufferCount = 4;

// The decoded pictures the pin has lent out, one for each buffer of its allocator: a buffer's
// reference is dropped only when the buffer comes back to be filled again, since until then
// the sample that carries it may still be read downstream.
class LentPictures {
public:
    // Lends `picture` in `buffer`: a new reference of the pin's own, or null when out of memory.
    const AVFrame* Lend(const BYTE* buffer, const AVFrame& picture) {
        auto found = std::find_if(lent.begin(), lent.end(), [&](const auto& entry) { return entry.first == buffer; });
        if (found == lent.end()) {
            FrameOwner frame(av_frame_alloc());
            if (!frame) return nullptr;
            lent.emplace_back(buffer, std::move(frame));
            found = lent.end() - 1;
        }
        AVFrame* frame = found->second.get();
        av_frame_unref(frame);
        return av_frame_ref(frame, &picture) >= 0 ? frame : nullptr;
    }
    // Only while no sample is out: a new connection brings new buffers.
    void Clear() { lent.clear(); }

private:
    std::vector<std::pair<const BYTE*, FrameOwner>> lent;
};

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
        lent.Clear();
        return S_OK;
    }

    // The pictures' times alone first: a renderer that shows nothing takes them, and one that
    // shows the pictures refuses them and takes the decoded pictures, or else the pixels.
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override {
        if (types == nullptr) return E_POINTER;
        auto times = PictureType(MEDIASUBTYPE_LumoraPictureTimes);
        auto decoded = PictureType(MEDIASUBTYPE_LumoraDecodedPicture);
        auto pixels = PictureType(MEDIASUBTYPE_RGB32);
        if (!times || !decoded || !pixels) return E_OUTOFMEMORY;
        *types = MediaTypeEnumerator::Create({times, decoded, pixels});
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
        record->lSampleSize = subtype == MEDIASUBTYPE_RGB32                 ? info.bmiHeader.biSizeImage
                              : subtype == MEDIASUBTYPE_LumoraDecodedPicture ? kDecodedPictureBytes
                                                                              : 0;
        record->formattype = FORMAT_VideoInfo;
        record->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof info));
        if (record->pbFormat == nullptr) return nullptr;
        std::memcpy(record->pbFormat, &info, sizeof info);
        record->cbFormat = sizeof info;
        return record;
    }

    BufferNeeds Buffers() const override {
        const auto sampleBytes = static_cast<LONG>(connected.SampleBytes());
        return {connected.content == PictureContent::Decoded ? kDecodedBufferCount : kBufferCount, sampleBytes, sampleBytes};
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

    // Converts the decoded picture into the sample, or lends it as it is. For the times alone
    // the sample stays empty, yet a picture that could not be converted is skipped just the
    // same, so every kind of connection carries the same pictures.
    bool FillPicture(IMediaSample* sample) {
        if (connected.content == PictureContent::Times) {
            return decoder->CanConvert() && SUCCEEDED(sample->SetActualDataLength(0));
        }
        if (connected.content == PictureContent::Decoded) {
            BYTE* buffer = nullptr;
            if (!decoder->CanConvert() || FAILED(sample->GetPointer(&buffer))) return false;
            return PutDecodedPicture(sample, lent.Lend(buffer, decoder->Picture()));
        }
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
    LentPictures lent;  // streaming thread, and the graph thread while not streaming
    REFERENCE_TIME pictureStart = 0;  // media times of the decoded picture
    REFERENCE_TIME pictureStop = 0;
};

}  // namespace

std::unique_ptr<SourceStreamPin> MakeVideoOutputPin(MediaSource* source, CriticalSection* lock,
                                                    std::unique_ptr<VideoDecoder> decoder) {
    return std::make_unique<VideoOutputPin>(source, lock, std::move(decoder));
}
