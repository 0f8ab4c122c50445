// The X desktop of one video window test process: its own Xvfb (1280x1024, on a display found
// with -displayfd) and openbox, started on first use and stopped by their process ids when
// the process ends (they also die with it). DISPLAY is set for the process.
#pragma once

#include <string>

// Starts the desktop once; false with the reason in *error when it cannot.
bool StartVideoXDesktop(std::string* error);

// ":N" of the running desktop.
const std::string& VideoXDisplay();
