// What the window does when the desktop's work area changes (WM_SETTINGCHANGE with
// SPI_SETWORKAREA: a monitor unplugged, the screen resized, a panel added): a window left
// mostly outside the new work area would stay where nobody sees it, since the window manager
// keeps only a corner of it on the screen.
#pragma once

// When less than half of the main window lies inside the work area, moves it the shortest
// way inside, its size cut to the work area's, and makes that the escape's target; otherwise
// (and while it is minimised, maximised or hidden) nothing. A window that lies inside stays
// where it is however often the work area changes.
void KeepWindowInWorkArea();
