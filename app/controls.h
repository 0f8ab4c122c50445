// The user's controls: play/pause on the button, mute by a right click on it, the size toggle
// by a right click on the window, Alt+Enter full screen, and seeking with the scroll bar.
#pragma once

#include "platform/win32/base/types.h"

// The actions behind the controls, which the keys and the desktop's media controls share.
// GUI thread.
void TogglePlayPause();
// Right-button release on the play button, taken out in the message loop.
void ToggleMute();
// Switches the video window to full screen and back; nothing without one.
void ToggleFullScreen();
// Into full screen and back from it; nothing when already there.
void EnterFullScreen();
void LeaveFullScreen();
// Seeks to `position` seconds, as the graph's position interface takes it.
void SeekTo(double position);
// Reads where playback is now into `currentPosition` (kept when the graph cannot say).
void PollPosition();
// Moves `currentPosition` by `seconds` and seeks there, as the line and page steps do.
void StepBy(double seconds);

// WM_COMMAND: the play button toggles play/pause; anything else is default handling.
LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_RBUTTONUP on the window: the size toggle, then default handling.
LRESULT OnRButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SYSKEYDOWN: Alt+Enter toggles full screen with video and is consumed either way.
LRESULT OnSysKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_VSCROLL: line steps of 1/60 s, page steps of 5 s, a released thumb seeks once.
LRESULT OnVScroll(WPARAM wParam);
