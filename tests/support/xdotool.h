// Synthetic user input on a test's X desktop, through xdotool (the X test extension): the
// pointer, its buttons and the keyboard act as the user's would, through the window manager.
#pragma once

#include <string>
#include <vector>

#include "tests/support/x_session.h"

// Runs `xdotool arguments...` on the session's display to its end; true when it succeeded.
bool RunXdotool(const XSession& session, const std::vector<std::string>& arguments);
