// The tracks a media source offers for the user to choose: every audio stream of the file it
// can play, and (for a later output of its own) the subtitle tracks. A switch takes effect
// from where playback is, while it goes on. GUI thread.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

constexpr IID IID_IMediaTracks = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x62, 0x01}};

enum MediaTrackKind : DWORD { kAudioTracks = 0, kSubtitleTracks = 1 };
// The track of a kind that plays when none does (subtitles off).
constexpr LONG kNoTrack = -1;

class IMediaTracks : public IUnknown {
public:
    // How many tracks of the kind there are (0 for a kind the source does not play).
    virtual HRESULT GetTrackCount(DWORD kind, LONG* count) = 0;
    // The track's language as the file names it (an ISO 639 code such as "eng") and its
    // title, each empty when the file does not say. The caller frees both strings; on
    // failure (E_INVALIDARG for a track that is not there) both are null.
    virtual HRESULT GetTrackInfo(DWORD kind, LONG track, BSTR* language, BSTR* title) = 0;
    // The track that plays, or kNoTrack.
    virtual HRESULT GetCurrentTrack(DWORD kind, LONG* track) = 0;
    // Plays `track` from the current position on; E_INVALIDARG for a track that is not there
    // (kNoTrack is one only where a kind can be off).
    virtual HRESULT SelectTrack(DWORD kind, LONG track) = 0;
};
