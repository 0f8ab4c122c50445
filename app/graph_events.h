// The graph's event notifications, posted to the window as WM_USER.
#pragma once

#include "platform/win32/base/types.h"

// Fetches every queued event without waiting; the end of the stream closes the window and
// goes on to the next file, a user abort closes it as the user does; leaving full screen fits
// the window into the work area when it is larger; the end of the sound tells the stall rule
// to follow the position alone. Every event's parameters are released.
LRESULT OnGraphEvent();
