// FFmpeg's own messages on standard error: its notes on damaged input, its codecs' warnings
// and statistics. Process-wide; any thread.
#pragma once

// Shown at FFmpeg's own level, or hidden altogether.
void ShowDecoderMessages(bool shown);
