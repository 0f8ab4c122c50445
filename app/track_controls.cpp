/*
 * Steps through the audio and subtitle tracks of the playing file by way of the source's
 * IMediaTracks, which FindMediaTracks must look up first. The current audio track is asked of the
 * source each time, while the chosen subtitle track is kept in the player record, so that hiding
 * the subtitles does not lose it. Without the interface TrackCount gives 0, and the callers' tests
 * for 0 are what keep them from using a null pointer.
 */
#include "app/track_controls.h"

#include "app/note_texts.h"
#include "app/on_screen_display.h"
#include "app/player_state.h"
#include "platform/com/bstr.h"
#include "platform/dshow/filter.h"
#include "platform/session/media_player.h"

namespace {

// The language and the title the file gives a track, as terminated texts (empty when not
// known); freed with the object.
class TrackNames {
public:
    // Needs player.mediaTracks to be set. After a failure both pointers go back to null, so the
    // accessors give empty texts and the destructor has nothing to free.
    TrackNames(DWORD kind, LONG track) {
        if (FAILED(player.mediaTracks->GetTrackInfo(kind, track, &language, &title))) language = title = nullptr;
    }
    ~TrackNames() {
        SysFreeString(language);
        SysFreeString(title);
    }
    // A copy would free the same two strings a second time.
    TrackNames(const TrackNames&) = delete;
    TrackNames& operator=(const TrackNames&) = delete;

    const WCHAR* Language() const { return language != nullptr ? language : u""; }
    const WCHAR* Title() const { return title != nullptr ? title : u""; }

private:
    BSTR language = nullptr;
    BSTR title = nullptr;
};

LONG TrackCount(DWORD kind) {
    LONG count = 0;
    if (player.mediaTracks == nullptr || FAILED(player.mediaTracks->GetTrackCount(kind, &count))) return 0;
    return count;
}

LONG CurrentTrack(DWORD kind) {
    LONG track = kNoTrack;
    if (player.mediaTracks != nullptr) player.mediaTracks->GetCurrentTrack(kind, &track);
    return track;
}

void NoteLanguage() {
    const TrackNames names(kAudioTracks, CurrentTrack(kAudioTracks));
    NoteMediaPlayerLanguage(names.Language());
}

}  // namespace

void FindMediaTracks() {
    IEnumFilters* filters = nullptr;
    if (FAILED(player.graph->EnumFilters(&filters))) return;
    IBaseFilter* filter = nullptr;
    // Each filter comes with a reference that is released within its turn. The search stops at the
    // first filter that has the interface, and the reference gained from QueryInterface stays in
    // the player record.
    while (player.mediaTracks == nullptr && filters->Next(1, &filter, nullptr) == S_OK) {
        filter->QueryInterface(IID_IMediaTracks, reinterpret_cast<void**>(&player.mediaTracks));
        filter->Release();
    }
    filters->Release();
    if (TrackCount(kAudioTracks) > 0) NoteLanguage();
    player.subtitleTrack = CurrentTrack(kSubtitleTracks);
    player.subtitlesShown = true;
}

void StepAudioTrack() {
    const LONG count = TrackCount(kAudioTracks);
    if (count == 0) return;
    // The remainder wraps the step: with 3 tracks, 1 leads to 2 and 2 leads to 0. A single track
    // leads back to itself.
    const LONG next = (CurrentTrack(kAudioTracks) + 1) % count;
    player.mediaTracks->SelectTrack(kAudioTracks, next);
    const TrackNames names(kAudioTracks, next);
    BuildTrackNote(u"Audio", next, count, names.Language(), names.Title(), &player.textBuffer);
    ShowNote(player.textBuffer.Data());
    // Comes after the selection, since it asks the source again which track is current.
    NoteLanguage();
}

namespace {

// The source shows the chosen track while the subtitles are shown, and none while hidden.
void ShowChosenSubtitles() {
    // Hiding passes kNoTrack to the source but leaves player.subtitleTrack alone, so showing again
    // brings back the same track.
    player.mediaTracks->SelectTrack(kSubtitleTracks, player.subtitlesShown ? player.subtitleTrack : kNoTrack);
}

void NoteSubtitleTrack() {
    if (player.subtitleTrack == kNoTrack) {
        ShowNote(u"Subtitles off");
        return;
    }
    const TrackNames names(kSubtitleTracks, player.subtitleTrack);
    BuildTrackNote(u"Subtitles", player.subtitleTrack, TrackCount(kSubtitleTracks), names.Language(), names.Title(),
                   &player.textBuffer);
    ShowNote(player.textBuffer.Data());
}

}  // namespace

void StepSubtitleTrack() {
    const LONG count = TrackCount(kSubtitleTracks);
    if (!player.hasVideo) return;
    if (count == 0) {
        ShowNote(u"No subtitles");
        return;
    }
    // Unlike the audio step, this one passes through "none" at the end: with 2 tracks, 0 leads to
    // 1 and 1 to kNoTrack. The next line also ends a hiding, so a newly chosen track is visible.
    player.subtitleTrack = player.subtitleTrack + 1 < count ? player.subtitleTrack + 1 : kNoTrack;
    player.subtitlesShown = true;
    ShowChosenSubtitles();
    NoteSubtitleTrack();
}

void ToggleSubtitles() {
    if (!player.hasVideo) return;
    if (TrackCount(kSubtitleTracks) == 0) {
        ShowNote(u"No subtitles");
        return;
    }
    // With no track chosen there is nothing to hide, so the shown flag stays as it is.
    if (player.subtitleTrack == kNoTrack) {
        ShowNote(u"Subtitles off");
        return;
    }
    player.subtitlesShown = !player.subtitlesShown;
    ShowChosenSubtitles();
    if (player.subtitlesShown) {
        NoteSubtitleTrack();
    } else {
        ShowNote(u"Subtitles hidden");
    }
}
