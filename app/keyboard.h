// The keys, each through the handler of its mouse control: Space pauses and resumes, m mutes,
// f switches full screen (with video), Escape leaves it, i shows and hides the statistics,
// Left and Right step 5 s as the trough does, Up and Down a minute on and back, Page Up and
// Page Down a chapter (long_seeks.h), Home to the start, 9 and "/" lower the volume by a step
// and 0 and "*" raise it, q and Ctrl+W close; `>` and `<` go to the next and previous file of
// the queue, `#` to the next audio track, `j` to the next subtitle track, and `v` hides and
// shows the subtitles. A held key repeats only the steps and the volume.
#pragma once

#include "platform/win32/base/types.h"

// WM_KEYDOWN on the main window, from whichever of its controls or the video has the keyboard.
LRESULT OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CHAR, the same way: the characters whatever keys make them.
LRESULT OnChar(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
