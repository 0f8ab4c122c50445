// Where the desktop calls go: the backend a test installed, else the real X desktop.
#pragma once

#include "platform/win32/desktop/desktop_backend.h"

DesktopBackend& ActiveDesktop();
