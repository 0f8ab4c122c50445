// Moving through the queue from the window: the file ending by itself, `>` and `<` (and the
// media controls' Next and Previous), and files given to the window while it plays. Each
// move closes the window; the next lifetime plays the chosen file. GUI thread.
#pragma once

#include <vector>

#include "app/wide_text.h"
#include "platform/win32/base/types.h"

// The file ended, stalled or cannot be played: `window` closes and the next file follows.
void EndFile(HWND window);
// The next file at once; nothing on the last one.
void GoToNextFile();
// Later than 5 s into the file back to its start, else the previous file; nothing within the
// first 5 s of the first file.
void GoToPreviousFile();
// Plays `paths` (each terminated) at once, in place of the rest of the queue.
void PlayFilesNow(std::vector<WideText> paths);
// Plays `path` (terminated) at once, and the rest of the queue after it.
void PlayFileNext(WideText path);
// WM_DROPFILES: the files dropped on the window play at once, in place of the rest of the
// queue; the drop is finished.
LRESULT OnDropFiles(WPARAM drop);
