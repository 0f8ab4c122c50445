// Tells the layer's top-level windows when the desktop's monitors or work area change (a
// monitor plugged in or out, the screen resized, a panel added): WM_SETTINGCHANGE with
// SPI_SETWORKAREA is posted to each of them, once for every change Qt reports. GUI thread
// only.
#pragma once

// Connects to the application's screens; called once, when the Qt application exists.
void InstallDisplayChangeNotice();
