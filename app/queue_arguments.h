// Which files a run plays. `lumora [-m] [-s] [-t CAPTION] FILE` plays the last argument and
// nothing else, as it always has; `lumora --desktop FILE...`, the desktop entry's form, plays
// every file after the option in turn and takes no start options, and without a file asks the
// user for files in a chooser.
#pragma once

#include "app/arg_list.h"
#include "app/play_queue.h"

// Whether the arguments (program path first) are the desktop's form.
bool IsDesktopStart(ArgList& arguments);

// Fills the empty `queue` from the arguments, at least two of them. False when there is
// nothing to play.
bool FillQueue(ArgList& arguments, PlayQueue* queue);
// Fills the empty `queue` with the files the user chooses in the desktop's file chooser; false
// when the user chose none. GUI thread, before any window.
bool FillQueueFromChooser(PlayQueue* queue);

// The index of the last argument that may be a start option: the one before the media path,
// or 0 (none) in the desktop's form.
int32_t LastStartOption(ArgList& arguments);
