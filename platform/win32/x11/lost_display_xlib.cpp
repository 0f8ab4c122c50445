// Apart from lost_display.cpp: Xlib's header names a function XFree, as the layer's xcb
// reply owner is named.
#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/win32/x11/lost_display.h"

namespace {

int EndProcess(Display*) { _exit(0); }

}  // namespace

void EndAtOnceOnLostDisplay() { XSetIOErrorHandler(EndProcess); }
