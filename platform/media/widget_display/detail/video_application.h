// The Qt application that the video windows need: the process's own when it has one (the
// window system makes it), otherwise one made here on Qt's xcb platform, the platform the
// window system uses. GUI thread only.
#pragma once

// True when widgets can be made on the calling thread: an application exists (made now if
// there was none and an X display can be reached) and this is its thread. False otherwise,
// without making anything; a process without a display gets no application and no abort.
bool EnsureVideoApplication();

// True when the process already has a widget application and this is its thread.
bool HasVideoApplication();
