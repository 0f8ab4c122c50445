#include "platform/media/source/media_source.h"

#include "platform/com/bstr.h"
#include "platform/com/wide_string.h"
#include "platform/crt/path_text.h"
#include "platform/dshow/errors.h"
#include "platform/media/source/detail/audio_decoder.h"
#include "platform/media/source/detail/audio_output_pin.h"
#include "platform/media/source/detail/video_output_pin.h"

namespace {

// A tag of hundreds of thousands of characters is no title or comment anyone reads, and
// laying out such a text froze the window for many seconds.
constexpr size_t kMaxTagUnits = 4096;

// The tag's length once cut to the limit, never between the halves of a surrogate pair.
size_t TagTextLength(const std::u16string& text) {
    if (text.size() <= kMaxTagUnits) return text.size();
    const char16_t last = text[kMaxTagUnits - 1];
    return last >= 0xD800 && last <= 0xDBFF ? kMaxTagUnits - 1 : kMaxTagUnits;
}

}  // namespace

HRESULT CreateMediaSource(LPCWSTR name, IBaseFilter** source) {
    if (source == nullptr) return E_POINTER;
    *source = nullptr;
    std::unique_ptr<MediaFile> file;
    RETURN_IF_FAILED(MediaFile::Open(PathBytesFromWide(name != nullptr ? std::u16string_view(name) : std::u16string_view()), &file, nullptr));
    auto* filter = new MediaSource(std::move(file));
    MediaFile& opened = filter->File();
    if (opened.AudioStream() >= 0) {
        std::unique_ptr<AudioDecoder> decoder;
        opened.SetStreamRead(opened.AudioStream(), true);
        if (SUCCEEDED(AudioDecoder::Create(opened, opened.AudioStream(), &decoder))) {
            filter->audioDecoder = decoder.get();
            filter->audioPin = MakeAudioOutputPin(filter, &filter->filterLock, std::move(decoder));
            filter->pins.push_back(filter->audioPin.get());
        }
    }
    if (opened.VideoStream() >= 0) {
        std::unique_ptr<VideoDecoder> decoder;
        if (SUCCEEDED(VideoDecoder::Create(opened, opened.VideoStream(), &decoder))) {
            filter->videoPin = MakeVideoOutputPin(filter, &filter->filterLock, std::move(decoder));
            filter->pins.push_back(filter->videoPin.get());
        }
    }
    const HRESULT result = filter->pins.empty() ? VFW_E_UNSUPPORTED_STREAM : S_OK;
    if (SUCCEEDED(result)) filter->InnerQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(source));
    if (FAILED(result)) delete filter;
    return result;
}

std::vector<std::pair<std::string, std::string>> MediaSourceTags(IBaseFilter* source) {
    CLSID classId{};
    if (source == nullptr || FAILED(source->GetClassID(&classId)) || classId != CLSID_LumoraMediaSource) return {};
    return static_cast<MediaSource*>(source)->File().Tags();
}

MediaSource::MediaSource(std::unique_ptr<MediaFile> opened)
    : FilterBase(nullptr, &filterLock, CLSID_LumoraMediaSource), file(std::move(opened)) {}

MediaSource::~MediaSource() {
    if (audioPin) audioPin->StopStreaming();
    if (videoPin) videoPin->StopStreaming();
}

HRESULT MediaSource::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IAMMediaContent) return HandOutInterface(static_cast<IAMMediaContent*>(this), object);
    if (iid == IID_IAMMediaContent2) return HandOutInterface(static_cast<IAMMediaContent2*>(this), object);
    if (iid == IID_IAudioDecoding) return HandOutInterface(static_cast<IAudioDecoding*>(this), object);
    return FilterBase::InnerQueryInterface(iid, object);
}

int MediaSource::PinCount() { return static_cast<int>(pins.size()); }

PinBase* MediaSource::PinAt(int index) {
    return index >= 0 && index < PinCount() ? pins[static_cast<size_t>(index)] : nullptr;
}

HRESULT MediaSource::FindPin(LPCWSTR id, IPin** pin) {
    if (id == nullptr || pin == nullptr) return E_POINTER;
    *pin = nullptr;
    PinBase* found = lstrcmpW(id, u"Audio") == 0 ? static_cast<PinBase*>(audioPin.get())
                   : lstrcmpW(id, u"Video") == 0 ? static_cast<PinBase*>(videoPin.get()) : nullptr;
    if (found == nullptr) return VFW_E_NOT_FOUND;
    *pin = found;
    found->AddRef();
    return S_OK;
}

void MediaSource::StartStreaming() {
    // Only the streams of connected outputs are read: packets nobody takes would pile up.
    if (audioPin) file->SetStreamRead(file->AudioStream(), audioPin->IsConnected());
    if (videoPin) file->SetStreamRead(file->VideoStream(), videoPin->IsConnected());
    if (audioPin && audioPin->IsConnected()) audioPin->StartStreaming(segmentStart);
    if (videoPin && videoPin->IsConnected()) videoPin->StartStreaming(segmentStart);
}

HRESULT MediaSource::Pause() {
    CriticalSectionLock lock(filterLock);
    const bool starting = state.load() == State_Stopped;
    RETURN_IF_FAILED(BasePause());
    if (starting) StartStreaming();
    return S_OK;
}

HRESULT MediaSource::Stop() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Stopped) return S_OK;
    // Downstream has stopped first: its allocator is decommitted, so the thread's next
    // buffer request fails and it ends.
    if (audioPin) audioPin->StopStreaming();
    if (videoPin) videoPin->StopStreaming();
    for (PinBase* pin : pins) {
        if (pin->IsConnected()) pin->Deactivate();
    }
    state = State_Stopped;
    // A later start begins where this segment began.
    file->Seek(segmentStart);
    if (audioPin) audioPin->Restart(segmentStart);
    if (videoPin) videoPin->Restart(segmentStart);
    return S_OK;
}

HRESULT MediaSource::SeekTo(REFERENCE_TIME position) {
    CriticalSectionLock lock(filterLock);
    const bool running = state.load() != State_Stopped;
    const bool audioStreaming = running && audioPin && audioPin->IsConnected();
    const bool videoStreaming = running && videoPin && videoPin->IsConnected();
    // The flushes release samples held downstream, so the threads can see the request.
    if (audioStreaming) audioPin->Peer()->BeginFlush();
    if (videoStreaming) videoPin->Peer()->BeginFlush();
    if (audioStreaming) audioPin->StopStreaming();
    if (videoStreaming) videoPin->StopStreaming();
    const HRESULT moved = file->Seek(position);
    segmentStart = position < 0 ? 0 : position;
    if (audioPin) audioPin->Restart(segmentStart);
    if (videoPin) videoPin->Restart(segmentStart);
    if (audioStreaming) audioPin->Peer()->EndFlush();
    if (videoStreaming) videoPin->Peer()->EndFlush();
    if (running) StartStreaming();
    return moved;
}

HRESULT MediaSource::Content(std::initializer_list<const char*> keys, BSTR* text) {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    std::string value;
    for (const char* key : keys) {
        if (!file->Tag(key, &value)) continue;
        const std::u16string wide = WideFromUtf8(value);
        const size_t length = TagTextLength(wide);
        *text = SysAllocStringLen(wide.data(), static_cast<UINT>(length));
        return *text != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    return VFW_E_NOT_FOUND;
}

HRESULT MediaSource::get_AuthorName(BSTR* text) { return Content({"artist", "author"}, text); }
HRESULT MediaSource::get_Title(BSTR* text) { return Content({"title"}, text); }
HRESULT MediaSource::get_Rating(BSTR* text) { return Content({"rating"}, text); }
HRESULT MediaSource::get_Description(BSTR* text) { return Content({"comment", "description"}, text); }
HRESULT MediaSource::get_Copyright(BSTR* text) { return Content({"copyright"}, text); }
// Files carry none of these fields.
HRESULT MediaSource::get_BaseURL(BSTR* text) { return Content({}, text); }
HRESULT MediaSource::get_LogoURL(BSTR* text) { return Content({}, text); }
HRESULT MediaSource::get_LogoIconURL(BSTR* text) { return Content({}, text); }
HRESULT MediaSource::get_WatermarkURL(BSTR* text) { return Content({}, text); }
HRESULT MediaSource::get_MoreInfoURL(BSTR* text) { return Content({}, text); }
HRESULT MediaSource::get_MoreInfoBannerImage(BSTR* text) { return Content({}, text); }
HRESULT MediaSource::get_MoreInfoBannerURL(BSTR* text) { return Content({}, text); }
HRESULT MediaSource::get_MoreInfoText(BSTR* text) { return Content({}, text); }

HRESULT MediaSource::GetAudioDecoding(LONGLONG* framesDelivered, REFERENCE_TIME* soundEnd, REFERENCE_TIME* statedEnd) {
    if (framesDelivered == nullptr || soundEnd == nullptr || statedEnd == nullptr) return E_POINTER;
    if (audioDecoder == nullptr) return E_FAIL;
    *framesDelivered = audioDecoder->FramesDelivered();
    *soundEnd = audioDecoder->DeliveredEnd();
    *statedEnd = file->StatedAudioEnd();
    return S_OK;
}

HRESULT MediaSource::get_MediaParameter(LONG entry, BSTR name, BSTR* value) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    *value = nullptr;
    if (entry != 0) return E_INVALIDARG;
    const std::string key = PathBytesFromWide(std::u16string_view(name));
    return Content({key.c_str()}, value);
}
