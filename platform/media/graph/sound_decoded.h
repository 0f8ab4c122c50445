// Whether a played or written file's sound was really decoded, and what both programs say of
// it: "lumora: FILE: <text>" and "lumora-render: FILE: <text>".
#pragma once

#include <string>

#include "platform/dshow/graph.h"

inline constexpr const char* kNoSoundDecoded = "no sound could be decoded";

// Whether the audio stream gave sound: false when it delivered no sample at all. A stream
// that ends more than a moment before the file states (cut short, or damaged past some
// point) still counts, and *note then says where it ended: "stream ended at 3.56 s of
// 10.00 s stated"; otherwise *note is empty. True for a graph without the source's decoding
// report.
bool SoundWasDecoded(IGraphBuilder* graph, std::string* note);
