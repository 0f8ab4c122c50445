// Which of a file's audio tracks lumora-render plays or writes.
#pragma once

#include <string>

#include "platform/dshow/graph.h"

// " (track N of M)" for the source in the graph when its file has more than one audio track,
// else empty.
std::string AudioTrackText(IGraphBuilder* graph);

// Chooses audio track `track` (counted from 1) of `source`, while nothing is connected, so
// that the sound is connected in that track's own format. False, with "FILE: has no audio
// track N (it has M)" on standard error, for a track the file does not have.
bool ChooseAudioTrack(IBaseFilter* source, int track, const char* name);
