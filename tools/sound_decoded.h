// lumora-render's word on whether a played or written file's sound was really decoded
// (platform/media/graph/sound_decoded.h).
#pragma once

#include "platform/dshow/graph.h"

// Whether the audio stream of the file `name` gave sound: false, with "no sound could be
// decoded" on standard error, when it delivered no sample at all. A stream that ends more
// than a moment before the file states (cut short, or damaged past some point) still counts,
// and standard error says where it ended: "stream ended at 3.56 s of 10.00 s stated". True
// for a graph without the source's decoding report.
bool CheckDecodedSound(IGraphBuilder* graph, const char* name);
