// Lets the media engine post graph events to the player's windows and draw video into them,
// without the engine depending on the window system.
#pragma once

// Installs the bridge. GUI thread, once at start-up.
void ConnectMediaToWindows();
