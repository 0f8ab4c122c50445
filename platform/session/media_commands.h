// What the desktop's media controls ask of the player, posted to its main window as
// WM_MEDIACOMMAND so that the window's own handlers act on it, on the GUI thread, exactly as
// for the mouse and the keys.
#pragma once

#include "platform/win32/base/types.h"

// The first message of the range the window system leaves to applications (WM_APP), plus one.
// wParam: a MediaCommand; lParam: microseconds for kSeekBy and kSeekTo, hundredths of a decibel
// (-10000 silence, as IBasicAudio takes them) for kSetVolume, else 0.
constexpr UINT WM_MEDIACOMMAND = 0x8000 + 1;

enum MediaCommand : WPARAM {
    kPlayPause = 1,
    kPlay,
    kPause,
    // Pauses and goes to the start.
    kStop,
    // By a signed offset from the position, as the line steps go.
    kSeekBy,
    // To a position.
    kSeekTo,
    kEnterFullScreen,
    kLeaveFullScreen,
    // The next and the previous file of the queue, as `>` and `<`.
    kNext,
    kPrevious,
    // The file a client asked to open (TakeFileToOpen) at once, before the rest of the queue.
    kOpenFile,
    // To the player's volume step nearest the level.
    kSetVolume,
};
