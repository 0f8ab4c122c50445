// The one Qt application of the process, created on the first window-system call that needs
// it. The thread that creates it is the GUI thread, the player's user-interface thread.
#pragma once

#include "platform/win32/base/types.h"

// Creates the application when there is none yet: always on Qt's xcb platform, whatever
// QT_QPA_PLATFORM says, and with Qt's own scaling off, so that its geometry is in device
// pixels. Qt sees only the program name, never the player's arguments. False when there is no X display to show windows on: the reason is
// printed once on standard error, and every call that needs windows fails. GUI thread.
bool EnsureApplication();

// Sends Qt's pending X requests to the server, so that a request made on another
// connection sees the windows and geometry Qt has asked for. GUI thread.
void FlushQtRequests();
