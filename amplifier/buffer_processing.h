// The amplifier's audio path around the gain stage: a buffer in a handled format goes through
// the stage (AmplifySamples) as samples of its layout, in place.
#pragma once

#include "amplifier/stream_format.h"
#include "platform/com/types.h"

// Sets audioSeen first, for every buffer. Then processes PCM with 1, 2 or 4 bytes per sample
// or IEEE float with 4 or 8 bytes; any other format leaves the data untouched. Reads and
// writes only data[0 .. length); a trailing fragment shorter than one sample stays as it
// is. The caller keeps the buffer. Streaming thread, one buffer at a time.
void ProcessBuffer(const StreamFormat& format, BYTE* data, LONG length);
