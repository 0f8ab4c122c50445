#include "platform/media/source/media_source.h"

#include <algorithm>
#include <cstring>

#include "platform/com/bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/wide_string.h"
#include "platform/crt/path_text.h"
#include "platform/dshow/errors.h"
#include "platform/media/source/detail/audio_decoder.h"
#include "platform/media/source/detail/audio_output_pin.h"
#include "platform/media/source/detail/video_output_pin.h"
#include "platform/media/source/detail/source_stream_pin.h"
#include "platform/media/source/detail/subtitle_files.h"
#include "platform/media/source/detail/subtitle_output_pin.h"

namespace {

// A tag of hundreds of thousands of characters is no title or comment anyone reads, and
// laying out such a text froze the window for many seconds.
constexpr size_t kMaxTagUnits = 4096;

// The tag's length once cut to the limit, never between the halves of a surrogate pair.
size_t TagTextLength(const std::u16string& text) {
    if (text.size() <= kMaxTagUnits) return text.size();
    const char16_t last = text[kMaxTagUnits - 1];
    // With 5,000 units and a high surrogate at index 4095 the result is 4095, which drops the
    // whole pair; with any other unit there it is 4096.
    return last >= 0xD800 && last <= 0xDBFF ? kMaxTagUnits - 1 : kMaxTagUnits;
}

// A stream tag's text; empty when the stream does not have it, and for "und", the code for
// an undetermined language.
std::u16string StreamTag(const AVStream& stream, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(stream.metadata, key, nullptr, 0);
    if (entry == nullptr || std::strcmp(entry->value, "und") == 0) return {};
    return WideFromUtf8(entry->value);
}

HRESULT TextOut(const std::u16string& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(TagTextLength(text)));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CreateMediaSource(LPCWSTR name, IBaseFilter** source) {
    if (source == nullptr) return E_POINTER;
    *source = nullptr;
    std::unique_ptr<MediaFile> file;
    const std::string nameBytes = PathBytesFromWide(name != nullptr ? std::u16string_view(name) : std::u16string_view());
    RETURN_IF_FAILED(MediaFile::Open(nameBytes, &file, nullptr));
    auto* filter = new MediaSource(std::move(file));
    filter->chapterStarts = filter->File().ChapterStarts();
    filter->AddAudioOutput();
    filter->AddVideoOutput();
    // Subtitles alone are nothing to play.
    const HRESULT result = filter->pins.empty() ? VFW_E_UNSUPPORTED_STREAM : S_OK;
    filter->AddSubtitleOutput(nameBytes);
    if (SUCCEEDED(result)) filter->InnerQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(source));
    if (FAILED(result)) delete filter;
    return result;
}

std::vector<std::pair<std::string, std::string>> MediaSourceTags(IBaseFilter* source) {
    CLSID classId{};
    // The class id check guards the static_cast below: a filter of another class would be read as
    // a MediaSource.
    if (source == nullptr || FAILED(source->GetClassID(&classId)) || classId != CLSID_LumoraMediaSource) return {};
    return static_cast<MediaSource*>(source)->File().Tags();
}

// FilterBase is constructed before filterLock, so its constructor may keep the lock's address but
// must not enter it.
MediaSource::MediaSource(std::unique_ptr<MediaFile> opened)
    : FilterBase(nullptr, &filterLock, CLSID_LumoraMediaSource), file(std::move(opened)) {}

// Every audio stream a decoder opens for is a track; the one the file plays first leads.
void MediaSource::AddAudioOutput() {
    std::vector<AudioOutputPin::Track> tracks;
    int first = 0;
    for (const int stream : file->AudioStreams()) {
        std::unique_ptr<AudioDecoder> decoder;
        if (FAILED(AudioDecoder::Create(*file, stream, &decoder))) continue;
        if (stream == file->AudioStream()) first = static_cast<int>(tracks.size());
        tracks.push_back({stream, std::move(decoder)});
    }
    if (tracks.empty()) return;
    audioPin = MakeAudioOutputPin(this, &filterLock, std::move(tracks), first);
    pins.push_back(audioPin.get());
}

void MediaSource::AddVideoOutput() {
    std::unique_ptr<VideoDecoder> decoder;
    if (file->VideoStream() < 0 || FAILED(VideoDecoder::Create(*file, file->VideoStream(), &decoder))) return;
    videoPin = MakeVideoOutputPin(this, &filterLock, std::move(decoder));
    pins.push_back(videoPin.get());
}

// The file's subtitle streams that FFmpeg decodes, then, for a film, the subtitle files beside
// it. At the start a stream flagged forced shows, else one flagged default, else none of the
// file's: then the first file beside it, when there is one.
void MediaSource::AddSubtitleOutput(const std::string& nameBytes) {
    std::vector<SubtitleTrack> tracks;
    int forced = kNoTrack;
    int flagged = kNoTrack;
    for (const int stream : file->SubtitleStreams()) {
        const AVStream& found = *file->Stream(stream);
        if (avcodec_find_decoder(found.codecpar->codec_id) == nullptr) continue;
        const int track = static_cast<int>(tracks.size());
        if (forced == kNoTrack && (found.disposition & AV_DISPOSITION_FORCED) != 0) forced = track;
        if (flagged == kNoTrack && (found.disposition & AV_DISPOSITION_DEFAULT) != 0) flagged = track;
        tracks.push_back({stream, {}, StreamTag(found, "language"), StreamTag(found, "title")});
    }
    const int inFile = static_cast<int>(tracks.size());
    if (videoPin) {
        for (const SubtitleFileName& beside : SubtitleFilesBeside(nameBytes)) {
            tracks.push_back({-1, beside.path, WideFromUtf8(beside.language), WideFromPathBytes(beside.name)});
        }
    }
    if (tracks.empty()) return;
    const int besideFirst = static_cast<int>(tracks.size()) > inFile ? inFile : kNoTrack;
    const int first = forced != kNoTrack ? forced : flagged != kNoTrack ? flagged : besideFirst;
    subtitlePin = MakeSubtitleOutputPin(this, &filterLock, std::move(tracks), first);
    pins.push_back(subtitlePin.get());
}

MediaSource::~MediaSource() {
    for (SourceStreamPin* pin : pins) pin->StopStreaming();
}

HRESULT MediaSource::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IAMMediaContent) return HandOutInterface(static_cast<IAMMediaContent*>(this), object);
    if (iid == IID_IAMMediaContent2) return HandOutInterface(static_cast<IAMMediaContent2*>(this), object);
    if (iid == IID_IAMExtendedSeeking) return HandOutInterface(static_cast<IAMExtendedSeeking*>(this), object);
    if (iid == IID_IAudioDecoding) return HandOutInterface(static_cast<IAudioDecoding*>(this), object);
    if (iid == IID_IMediaTracks) return HandOutInterface(static_cast<IMediaTracks*>(this), object);
    return FilterBase::InnerQueryInterface(iid, object);
}

int MediaSource::PinCount() { return static_cast<int>(pins.size()); }

PinBase* MediaSource::PinAt(int index) {
    return index >= 0 && index < PinCount() ? pins[static_cast<size_t>(index)] : nullptr;
}

HRESULT MediaSource::FindPin(LPCWSTR id, IPin** pin) {
    if (id == nullptr || pin == nullptr) return E_POINTER;
    *pin = nullptr;
    for (SourceStreamPin* output : pins) {
        if (lstrcmpW(id, output->Id()) != 0) continue;
        *pin = output;
        output->AddRef();
        return S_OK;
    }
    return VFW_E_NOT_FOUND;
}

void MediaSource::StartStreaming() {
    // Only the streams of connected outputs are read: packets nobody takes would pile up.
    for (SourceStreamPin* pin : pins) pin->ChooseStreams(pin->IsConnected());
    for (SourceStreamPin* pin : pins) {
        if (pin->IsConnected()) pin->StartStreaming(segmentStart);
    }
}

HRESULT MediaSource::Pause() {
    CriticalSectionLock lock(filterLock);
    // Read before BasePause so that it is the state being left: going from running to paused must
    // not restart threads that are already streaming.
    const bool starting = state.load() == State_Stopped;
    RETURN_IF_FAILED(BasePause());
    if (starting) StartStreaming();
    return S_OK;
}

HRESULT MediaSource::Run(REFERENCE_TIME start) {
    CriticalSectionLock lock(filterLock);
    RETURN_IF_FAILED(FilterBase::Run(start));
    runStart = start;
    return S_OK;
}

HRESULT MediaSource::Stop() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Stopped) return S_OK;
    // Downstream has stopped first: its allocator is decommitted, so the thread's next
    // buffer request fails and it ends.
    for (SourceStreamPin* pin : pins) pin->StopStreaming();
    for (SourceStreamPin* pin : pins) {
        if (pin->IsConnected()) pin->Deactivate();
    }
    state = State_Stopped;
    // A later start begins where this segment began.
    file->Seek(segmentStart);
    for (SourceStreamPin* pin : pins) pin->Restart(segmentStart);
    return S_OK;
}

HRESULT MediaSource::SeekTo(REFERENCE_TIME position) {
    CriticalSectionLock lock(filterLock);
    std::vector<SourceStreamPin*> streaming;
    if (state.load() != State_Stopped) {
        for (SourceStreamPin* pin : pins) {
            if (pin->IsConnected()) streaming.push_back(pin);
        }
    }
    // The flushes release samples held downstream, so the threads can see the request.
    for (SourceStreamPin* pin : streaming) pin->Peer()->BeginFlush();
    for (SourceStreamPin* pin : streaming) pin->StopStreaming();
    const HRESULT moved = file->Seek(position);
    segmentStart = position < 0 ? 0 : position;
    for (SourceStreamPin* pin : pins) pin->Restart(segmentStart);
    for (SourceStreamPin* pin : streaming) pin->Peer()->EndFlush();
    if (state.load() != State_Stopped) StartStreaming();
    return moved;
}

REFERENCE_TIME MediaSource::PlayingPosition() {
    ComPtr<IReferenceClock> clock;
    REFERENCE_TIME now = 0;
    if (FAILED(GetSyncSource(clock.Put())) || !clock || FAILED(clock->GetTime(&now))) return segmentStart;
    // Paused, the graph's clock (the sound device's) stands where playback stands.
    return segmentStart + std::max<REFERENCE_TIME>(now - runStart, 0);
}

// The new track plays from where the old one is heard: only the audio path is flushed, the
// segment and its times go on, and the renderer joins the two to the sample. The clock counts
// what the device has played, never more than it was handed, so the new track starts at or
// before the point where the renderer cuts, and never leaves a hole there.
HRESULT MediaSource::SwitchAudioTrack(LONG track) {
    CriticalSectionLock lock(filterLock);
    if (!audioPin || track < 0 || track >= audioPin->TrackCount()) return E_INVALIDARG;
    if (track == audioPin->CurrentTrack()) return S_OK;
    if (state.load() == State_Stopped || !audioPin->IsConnected()) {
        audioPin->SwitchTrack(track, segmentStart);
        return S_OK;
    }
    const REFERENCE_TIME from = PlayingPosition();
    audioPin->Peer()->BeginFlush();
    audioPin->StopStreaming();
    audioPin->SwitchTrack(track, from);
    audioPin->ChooseStreams(true);
    audioPin->Peer()->EndFlush();
    audioPin->ResumeStreaming(segmentStart);
    return S_OK;
}

HRESULT MediaSource::Content(std::initializer_list<const char*> keys, BSTR* text) {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    std::string value;
    for (const char* key : keys) {
        if (file->Tag(key, &value)) return TextOut(WideFromUtf8(value), text);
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
    if (!audioPin) return E_FAIL;
    audioPin->Decoding(framesDelivered, soundEnd);
    *statedEnd = file->StatedAudioEnd(audioPin->TrackStream(audioPin->CurrentTrack()));
    return S_OK;
}

HRESULT MediaSource::get_MediaParameter(LONG entry, BSTR name, BSTR* value) {
    if (name == nullptr || value == nullptr) return E_POINTER;
    *value = nullptr;
    if (entry != 0) return E_INVALIDARG;
    const std::string key = PathBytesFromWide(std::u16string_view(name));
    return Content({key.c_str()}, value);
}

HRESULT MediaSource::GetTrackCount(DWORD kind, LONG* count) {
    if (count == nullptr) return E_POINTER;
    *count = kind == kAudioTracks && audioPin         ? audioPin->TrackCount()
           : kind == kSubtitleTracks && subtitlePin ? subtitlePin->TrackCount()
                                                      : 0;
    return S_OK;
}

HRESULT MediaSource::GetTrackInfo(DWORD kind, LONG track, BSTR* language, BSTR* title) {
    if (language == nullptr || title == nullptr) return E_POINTER;
    *language = nullptr;
    *title = nullptr;
    LONG count = 0;
    GetTrackCount(kind, &count);
    if (track < 0 || track >= count) return E_INVALIDARG;
    std::u16string languageText;
    std::u16string titleText;
    if (kind == kAudioTracks) {
        const AVStream& stream = *file->Stream(audioPin->TrackStream(track));
        languageText = StreamTag(stream, "language");
        titleText = StreamTag(stream, "title");
    } else {
        languageText = subtitlePin->Track(track).language;
        titleText = subtitlePin->Track(track).title;
    }
    if (FAILED(TextOut(languageText, language)) || FAILED(TextOut(titleText, title))) {
        SysFreeString(*language);
        *language = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT MediaSource::GetCurrentTrack(DWORD kind, LONG* track) {
    if (track == nullptr) return E_POINTER;
    *track = kind == kAudioTracks && audioPin         ? audioPin->CurrentTrack()
           : kind == kSubtitleTracks && subtitlePin ? subtitlePin->CurrentTrack()
                                                      : kNoTrack;
    return S_OK;
}

HRESULT MediaSource::SelectTrack(DWORD kind, LONG track) {
    if (kind == kAudioTracks) return SwitchAudioTrack(track);
    return kind == kSubtitleTracks ? SwitchSubtitleTrack(track) : E_INVALIDARG;
}

// Only the subtitle path is flushed (the display drops its lines), and the track starts from
// where playback is, with the lines of it that are on screen there.
HRESULT MediaSource::SwitchSubtitleTrack(LONG track) {
    CriticalSectionLock lock(filterLock);
    if (!subtitlePin || track < kNoTrack || track >= subtitlePin->TrackCount()) return E_INVALIDARG;
    if (track == subtitlePin->CurrentTrack()) return S_OK;
    if (state.load() == State_Stopped || !subtitlePin->IsConnected()) {
        subtitlePin->SwitchTrack(track, segmentStart);
        return S_OK;
    }
    const REFERENCE_TIME from = PlayingPosition();
    subtitlePin->Peer()->BeginFlush();
    subtitlePin->StopStreaming();
    subtitlePin->SwitchTrack(track, from);
    subtitlePin->ChooseStreams(true);
    subtitlePin->Peer()->EndFlush();
    subtitlePin->ResumeStreaming(segmentStart);
    return S_OK;
}

HRESULT MediaSource::get_MarkerCount(LONG* count) {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<LONG>(std::min<size_t>(chapterStarts.size(), INT32_MAX));
    return S_OK;
}

HRESULT MediaSource::GetMarkerTime(LONG marker, double* seconds) {
    if (seconds == nullptr) return E_POINTER;
    if (marker < 1 || static_cast<size_t>(marker) > chapterStarts.size()) return E_INVALIDARG;
    *seconds = static_cast<double>(chapterStarts[static_cast<size_t>(marker - 1)]) / UNITS;
    return S_OK;
}
