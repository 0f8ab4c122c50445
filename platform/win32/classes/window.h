// Window classes and windows: the player's main window and the built-in "EDIT" and "BUTTON"
// controls. GUI thread only.
#pragma once

#include "platform/win32/base/types.h"

// Stores the class (procedure, icon, cursor, background) under its name; 0 on failure.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
// Creates the window and sends WM_CREATE (lParam: the CREATESTRUCTW) before returning. A
// top-level window's position and size are its outer rectangle; a child's are in the
// parent's client coordinates. `menu` is the control id of a child. Null on failure.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR caption, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
// Sends WM_DESTROY, then removes the window and its children; their timers stop and their
// queued messages are dropped.
BOOL DestroyWindow(HWND window);
// Default handling: WM_CLOSE destroys the window, WM_SETTEXT (which SetWindowTextW sends)
// sets its text; everything else returns 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// Copies at most `capacity` − 1 characters and a terminator; returns the characters copied.
int GetWindowTextW(HWND window, LPWSTR text, int capacity);
int GetWindowTextLengthW(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL InvalidateRect(HWND window, const RECT* area, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* area);
