// The creation and destroy handlers of the main window.
#pragma once

#include "platform/win32/base/types.h"

// Makes the controls, fonts and seek bar, builds and renders the graph with the amplifier in
// it, shows the media information, places the window, shows the duration, starts playback
// with the 100 ms timer and takes dropped files. Any failure before playback closes the
// window and the queue goes on to the next file. Runs inside CreateWindowExW, so `window` is
// not yet in player.mainWindow.
LRESULT OnCreate(HWND window);

// Kills the timer, detaches the video window, releases every graph interface once (without
// stopping the graph), uninitialises COM, deletes the fonts and posts WM_QUIT.
LRESULT OnDestroy(HWND window);
