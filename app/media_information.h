// The media information text: every source's media-content fields, grouped by filter, then
// the media path; a reported title becomes the caption.
#pragma once

#include "platform/win32/base/types.h"

// Builds the text in player.textBuffer from player.graph and shows it in player.infoEdit.
// `window` is the main window (its caption takes a non-empty title).
void ShowMediaInformation(HWND window);
