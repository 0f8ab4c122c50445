// Files dropped on the player's windows, as a file manager drags them: a window that accepts
// files takes a drag of local files (a text/uri-list whose file: URLs name files on this
// machine) and gets WM_DROPFILES with a handle to their names once they are dropped. GUI
// thread only.
#pragma once

#include "platform/win32/base/types.h"

struct HDROP__;
using HDROP = HDROP__*;

// For DragQueryFileW: the number of files instead of one of them.
constexpr UINT kDropFileCount = 0xFFFFFFFF;

// A top-level window takes drags of files from now on (TRUE), or no longer (FALSE).
void DragAcceptFiles(HWND window, BOOL accept);
// With `index` kDropFileCount, the number of files dropped. Otherwise file `index`: with a
// null `file` its length in code units (without a terminator), else as much of it as fits in
// `size` code units with a terminator, and the count copied without it. 0 for an unknown drop
// or index.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);
// The receiver of WM_DROPFILES is done with the names; the handle is no longer valid.
void DragFinish(HDROP drop);
