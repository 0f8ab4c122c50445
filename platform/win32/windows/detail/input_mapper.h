// User input on the player's windows that the player takes as messages, posted so that the
// message loop sees it: a right-button release delivered to one of the layer's widgets (or
// to a widget inside one, such as the video) becomes WM_RBUTTONUP for the window whose
// client area is under the pointer, lParam the point in its client coordinates; nothing
// when that is a frame, a scroll bar or another program's window. Alt+Enter becomes
// WM_SYSKEYDOWN with VK_RETURN for the layer's top-level window that has the keyboard,
// whichever of its controls holds the focus. The player's other keys (Space, Escape, Left
// and Right without Shift, M, F, I, Q, 0 and 9 alone, Ctrl+W) become WM_KEYDOWN and WM_KEYUP for
// that top-level window, carrying the Shift and Ctrl state for GetKeyState, and the keys that
// type <, >, / and * (on the keypad or not) WM_CHAR; no control sees them. Every other key
// stays with the focused control (a text selects and copies with Ctrl+A, Ctrl+C, Ctrl+Insert
// and Shift with the arrows). Input on top-level widgets that are not the
// layer's (the video renderer's full-screen window, a context menu) is left alone. GUI
// thread only.
#pragma once

// Installs the application-wide filter once. The Qt application must exist.
void InstallInputMapper();
