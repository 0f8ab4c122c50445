// User input on the player's windows that the player takes as messages, posted so that the
// message loop sees it: a right-button release becomes WM_RBUTTONUP for the window under
// the pointer (lParam its client coordinates), and Alt+Enter becomes WM_SYSKEYDOWN with
// VK_RETURN for the top-level window that has the keyboard, whichever of its controls holds
// the focus. Input on widgets that are not the layer's (the video renderer's full-screen
// window, a context menu) is left alone. GUI thread only.
#pragma once

// Installs the application-wide filter once. The Qt application must exist.
void InstallInputMapper();
