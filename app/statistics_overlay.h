// The statistics overlay: `i` shows and hides, under the on-screen note, a few lines on what
// the amplifier does, refreshed five times a second: its gain, the short-term loudness of the
// sound it takes and gives, the peak of what it gives, the volume, and for video the picture's
// size and rate and the frames dropped (playback_statistics.h). Like the note it moves
// nothing, takes no input and goes with the video into full screen. GUI thread.
#pragma once

#include "platform/win32/base/types.h"

// Makes the hidden overlay window in the main window `window`; the creation handler calls it
// once the fonts exist.
void CreateStatisticsOverlay(HWND window);

// Shows the overlay, measuring from now on, or hides it and stops measuring.
void ToggleStatistics();

// Every timer tick: refreshes the shown overlay on every second one.
void TickStatistics();

// The destroy handler: stops measuring before the graph goes.
void EndStatistics();
