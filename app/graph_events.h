// The graph's event notifications, posted to the window as WM_USER.
#pragma once

#include "platform/win32/base/types.h"

// Fetches every queued event without waiting; the end of the stream or a user abort closes
// the window; leaving full screen fits the window into the work area when it is larger; the
// end of the sound tells the stall rule to follow the position alone. Every event's
// parameters are released.
LRESULT OnGraphEvent();
