/*
 * Reads and sets the audio track through IMediaTracks, which counts tracks from 0, while callers
 * and messages count from 1.
 */
#include "tools/audio_track.h"

#include <cstdio>

#include "platform/com/com_ptr.h"
#include "platform/media/source/media_tracks.h"

std::string AudioTrackText(IGraphBuilder* graph) {
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.Put()))) return {};
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        ComPtr<IMediaTracks> tracks;
        LONG count = 0;
        LONG current = 0;
        // Filters without the interface or with fewer than two tracks are passed over, so a
        // single-track file gives an empty string.
        if (FAILED(filter.As(IID_IMediaTracks, &tracks)) || FAILED(tracks->GetTrackCount(kAudioTracks, &count)) || count < 2 ||
            FAILED(tracks->GetCurrentTrack(kAudioTracks, &current))) {
            continue;
        }
        return " (track " + std::to_string(current + 1) + " of " + std::to_string(count) + ")";
    }
    return {};
}

bool ChooseAudioTrack(IBaseFilter* source, int track, const char* name) {
    ComPtr<IMediaTracks> tracks;
    LONG count = 0;
    if (SUCCEEDED(source->QueryInterface(IID_IMediaTracks, tracks.PutVoid()))) tracks->GetTrackCount(kAudioTracks, &count);
    // Without the interface count stays 0, so no track passes the range test and the null pointer
    // is not used.
    if (track >= 1 && track <= count && SUCCEEDED(tracks->SelectTrack(kAudioTracks, track - 1))) return true;
    std::fprintf(stderr, "lumora-render: %s: has no audio track %d (it has %d)\n", name, track, static_cast<int>(count));
    return false;
}
