// What the window does when the video leaves full screen (EC_FULLSCREEN_LOST): a home
// rectangle larger than the work area, which opened the video in full screen, would leave a
// window whose controls and caption are off the screen.
#pragma once

// When the home rectangle exceeds the work area in either dimension, moves the main window
// to the work area's top-left with the home size cut to the work area's, and makes that the
// escape's target; otherwise nothing. homeRect itself stays as it is. This is the one move
// made while the player may be active.
void FitWindowAfterFullScreen();
