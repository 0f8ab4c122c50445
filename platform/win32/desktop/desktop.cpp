/*
 * Sends window enumeration to the installed test backend or, without one, to the real desktop,
 * deciding anew at each call.
 */
#include "platform/win32/desktop/desktop.h"

#include "platform/win32/desktop/desktop_routing.h"
#include "platform/win32/desktop/detail/x_desktop.h"

namespace {

DesktopBackend* testingBackend = nullptr;

// The player's threads all share the one X desktop.
char desktopAnchor;

}  // namespace

DesktopBackend& ActiveDesktop() { return testingBackend != nullptr ? *testingBackend : RealDesktop(); }

void SetDesktopBackendForTesting(DesktopBackend* backend) { testingBackend = backend; }

// The anchor's address serves as a non-null handle, the same for every thread id;
// EnumDesktopWindows ignores it.
HDESK GetThreadDesktop(DWORD) { return reinterpret_cast<HDESK>(&desktopAnchor); }

BOOL EnumDesktopWindows(HDESK, WNDENUMPROC callback, LPARAM context) {
    if (callback == nullptr) return FALSE;
    return ActiveDesktop().EnumWindows(callback, context);
}
