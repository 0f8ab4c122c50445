// Whether a played or written file's sound was really decoded, and what both programs say
// when it was not.
#pragma once

#include "platform/dshow/graph.h"

inline constexpr const char* kNoSoundDecoded = "no sound could be decoded";

// Whether the audio stream gave sound: not when it delivered no sample at all, nor when the
// decoder refused packets and fewer than half the samples the duration promises came out
// (a truncated file, or data labelled with a codec it is not in). True for a graph without
// the source's decoding report.
bool SoundWasDecoded(IGraphBuilder* graph, double duration, DWORD sampleRate);
