// Asking the user for media files to play: the desktop portal's file chooser where one answers
// on the session bus, else Qt's own file dialog. Several files may be chosen.
#pragma once

#include <string>
#include <vector>

// The chosen files' paths (UTF-16, as the window system gives paths), in the chooser's order;
// none when the user cancelled or there is no display. Runs an event loop of its own until the
// user has answered. GUI thread, before any window.
std::vector<std::u16string> ChooseMediaFiles();
