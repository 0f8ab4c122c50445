// When the X server goes away (a log-out, a restart of XWayland), the player has nothing left
// to show or to tidy on it: the process ends at once, with 0 as every ending of the player,
// before the destructors of what its windows hold would talk to the dead connection.
#pragma once

// Ends the process with _exit(0) when the X server no longer answers the layer's own
// connection (one round trip); returns otherwise. GUI thread.
void EndIfDisplayLost();
// Makes every exit() of the process (Qt's xcb layer calls exit(1) when its connection
// breaks) end it with _exit(0) instead when the X server is gone. Call once the layer's own
// connection is open, before the Qt application is made. GUI thread.
void EndAtExitOnLostDisplay();
// Takes over Xlib's handling of a connection that broke (Qt's own prints a line and calls
// exit(1), from whichever thread noticed): the process ends there with _exit(0). Call after
// the Qt application is made, which installs Qt's. GUI thread.
void EndAtOnceOnLostDisplay();
