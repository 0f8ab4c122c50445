// The one record of player-wide state. Everything here belongs to the GUI thread; the flag
// that the amplifier raises on the streaming thread is `audioSeen` of the amplifier.
#pragma once

#include <memory>

#include "app/arg_list.h"
#include "app/playback_statistics.h"
#include "app/play_queue.h"
#include "app/wide_text.h"
#include "platform/dshow/control.h"
#include "platform/dshow/graph.h"
#include "platform/dshow/seeking.h"
#include "platform/media/source/media_tracks.h"
#include "platform/win32/base/types.h"

// The first four fields and `volumeStep` belong to the whole run; every other one to one
// window lifetime, and each file of the queue starts with them as they are here.
struct PlayerState {
    ArgList argList;      // command-line arguments: program path, start options, media path
    WideText textBuffer;  // scratch text for every text the window builds
    PlayQueue queue;      // the files to play, the media path the current one
    int32_t rowHeight = 0;

    HWND mainWindow = nullptr;  // stored when window creation returns
    HWND infoEdit = nullptr;
    HWND durationEdit = nullptr;
    HWND positionEdit = nullptr;
    HWND playButton = nullptr;
    HWND noteWindow = nullptr;  // the on-screen note over the top-left of the client area
    HWND statisticsWindow = nullptr;  // the statistics overlay under it
    HFONT normalFont = nullptr;
    HFONT smallFont = nullptr;
    SCROLLINFO seekBar = {};

    // One reference each, from the creation handler to the destroy handler.
    IGraphBuilder* graph = nullptr;
    IMediaControl* mediaControl = nullptr;
    IMediaEventEx* mediaEvents = nullptr;
    IMediaPosition* mediaPosition = nullptr;
    IBaseFilter* amplifier = nullptr;
    IBasicAudio* basicAudio = nullptr;
    IBasicVideo* basicVideo = nullptr;
    IVideoWindow* videoWindow = nullptr;
    IMediaTracks* mediaTracks = nullptr;  // the source's, when it has tracks to choose
    LONG subtitleTrack = kNoTrack;        // the subtitle track chosen, shown or hidden
    bool subtitlesShown = true;

    bool hasAudio = false;
    // The sound has played to its end (EC_SOUND_ENDED) since the last seek: the pictures
    // may go on without it.
    bool audioEnded = false;
    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    bool hasVideo = false;

    double duration = 0.0;
    double currentPosition = 0.0;
    double lastPosition = 0.0;
    int32_t stallCountdown = 150;

    bool isPlaying = false;
    bool isMuted = false;
    bool isSmall = false;

    int32_t noteTicks = 0;  // timer ticks the note still shows
    int32_t volumeStep = 0;  // the user's volume, app/volume.h: 0 dB at start
    int32_t wheelTurn = 0;   // the wheel's turn on the video short of a whole notch
    // While the statistics overlay shows: what it measures, and ticks to its next refresh.
    std::unique_ptr<PlaybackStatistics> statistics;
    int32_t statisticsTicks = 0;

    RECT homeRect = {};
    RECT targetRect = {};
    RECT probeRect = {};
    int32_t glideStep = 0;
};

extern PlayerState player;

// The media path, the queue's current file, without its terminator's count.
const WCHAR* MediaPath();
int32_t MediaPathLength();

// Gives every field of a window lifetime its first value, before the next file's window; the
// user's volume stays for the whole run.
void ResetWindowState();
