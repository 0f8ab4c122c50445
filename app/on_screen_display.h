// The on-screen display: a short note over the top-left of the client area (over the video,
// or over the information text without video), shown for 1.5 s after a change and then gone.
// It moves and resizes nothing, takes no input and no focus, is drawn in the player's font
// (the desktop's, at its DPI) and goes with the video into full screen. The controls show the
// volume, seeks, pause and resume with it; any other feature may show its own notes. GUI
// thread.
#pragma once

#include "platform/win32/base/types.h"

// Makes the hidden note window in the main window `window`; the creation handler calls it
// once the fonts exist.
void CreateOnScreenDisplay(HWND window);

// Shows `text` (one line, terminated UTF-16) for the next 1.5 s, in place of any note shown.
// Nothing before the note window exists.
void ShowNote(const WCHAR* text);

// Every timer tick: takes the note away once its time is up.
void TickOnScreenDisplay();
