// The media source filter on FFmpeg: one output pin per kind of stream it plays (audio, the
// best video stream, then subtitles), each connected output streaming on a thread of its own
// while the filter is paused or running; a seek through any output moves the whole file once
// (flush downstream, seek, new segment). The audio output plays one of the file's audio
// tracks (IMediaTracks): the one flagged default, else the first; the subtitle output one of
// its subtitle streams and the subtitle files beside a film, or none. A switch while
// streaming flushes that output's path alone and goes on from where playback is, in the same
// segment. It reports the file's tags through
// IAMMediaContent: title; artist as the author; comment as the description; copyright; a
// rating tag; and any tag by its name through IAMMediaContent2; a field the file does not
// have fails, so it shows no line; a text longer than 4,096 UTF-16 code units is cut there
// (before a surrogate pair it would split). Its marks (IAMExtendedSeeking) are the starts of
// the file's chapters. Graph thread, except where a method says otherwise.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/filter_base.h"
#include "platform/dshow/extended_seeking.h"
#include "platform/dshow/media_content.h"
#include "platform/media/source/audio_decoding.h"
#include "platform/media/source/detail/media_file.h"
#include "platform/media/source/media_tracks.h"

class AudioOutputPin;
class SourceStreamPin;
class SubtitleOutputPin;

constexpr CLSID CLSID_LumoraMediaSource = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x60, 0x01}};

// Opens the file and makes its source; *source receives one reference owned by the caller,
// or null with the failure: the file's open result, or VFW_E_UNSUPPORTED_STREAM when it has
// no audio or video stream the engine can read.
HRESULT CreateMediaSource(LPCWSTR file, IBaseFilter** source);

// The tags of the file that a source made by CreateMediaSource reads (MediaFile::Tags);
// none for any other filter.
std::vector<std::pair<std::string, std::string>> MediaSourceTags(IBaseFilter* source);

class MediaSource final : public FilterBase,
                          public IAMMediaContent,
                          public IAMMediaContent2,
                          public IAMExtendedSeeking,
                          public IAudioDecoding,
                          public IMediaTracks {
public:
    ~MediaSource() override;

    HRESULT InnerQueryInterface(REFIID iid, void** object) override;
    HRESULT QueryInterface(REFIID iid, void** object) override { return FilterBase::QueryInterface(iid, object); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    int PinCount() override;
    PinBase* PinAt(int index) override;

    HRESULT get_AuthorName(BSTR* text) override;
    HRESULT get_Title(BSTR* text) override;
    HRESULT get_Rating(BSTR* text) override;
    HRESULT get_Description(BSTR* text) override;
    HRESULT get_Copyright(BSTR* text) override;
    HRESULT get_BaseURL(BSTR* text) override;
    HRESULT get_LogoURL(BSTR* text) override;
    HRESULT get_LogoIconURL(BSTR* text) override;
    HRESULT get_WatermarkURL(BSTR* text) override;
    HRESULT get_MoreInfoURL(BSTR* text) override;
    HRESULT get_MoreInfoBannerImage(BSTR* text) override;
    HRESULT get_MoreInfoBannerURL(BSTR* text) override;
    HRESULT get_MoreInfoText(BSTR* text) override;
    HRESULT get_MediaParameter(LONG entry, BSTR name, BSTR* value) override;
    HRESULT get_MarkerCount(LONG* count) override;
    HRESULT GetMarkerTime(LONG marker, double* seconds) override;

    HRESULT GetAudioDecoding(LONGLONG* framesDelivered, REFERENCE_TIME* soundEnd, REFERENCE_TIME* statedEnd) override;

    HRESULT GetTrackCount(DWORD kind, LONG* count) override;
    HRESULT GetTrackInfo(DWORD kind, LONG track, BSTR* language, BSTR* title) override;
    HRESULT GetCurrentTrack(DWORD kind, LONG* track) override;
    HRESULT SelectTrack(DWORD kind, LONG track) override;

    MediaFile& File() { return *file; }
    // Media time at which the current segment began.
    REFERENCE_TIME SegmentStart() const { return segmentStart; }
    // Moves every output to `position`, flushing downstream when streaming.
    HRESULT SeekTo(REFERENCE_TIME position);

private:
    friend HRESULT CreateMediaSource(LPCWSTR file, IBaseFilter** source);

    explicit MediaSource(std::unique_ptr<MediaFile> file);
    void AddAudioOutput();
    void AddVideoOutput();
    void AddSubtitleOutput(const std::string& nameBytes);
    HRESULT Content(std::initializer_list<const char*> keys, BSTR* text);
    void StartStreaming();
    // Streaming: the media time being played now, as the graph's clock tells.
    REFERENCE_TIME PlayingPosition();
    HRESULT SwitchAudioTrack(LONG track);
    HRESULT SwitchSubtitleTrack(LONG track);

    CriticalSection filterLock;
    std::unique_ptr<MediaFile> file;
    std::unique_ptr<AudioOutputPin> audioPin;
    std::unique_ptr<SourceStreamPin> videoPin;
    std::unique_ptr<SubtitleOutputPin> subtitlePin;
    std::vector<SourceStreamPin*> pins;  // the outputs there are, in order
    REFERENCE_TIME segmentStart = 0;
    REFERENCE_TIME runStart = 0;  // the stream time's origin on the clock since the last Run
    std::vector<REFERENCE_TIME> chapterStarts;
};
