// Window classes and windows: the player's main window and the built-in "EDIT", "BUTTON" and
// "STATIC" controls. GUI thread only.
#pragma once

#include "platform/win32/base/types.h"

// SetWindowPos: where the window goes among its siblings, and what else the call does.
constexpr HWND HWND_TOP = nullptr;
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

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
// For a child window: moves it to (x, y) of its parent's client area (not with SWP_NOMOVE)
// and sizes it (not with SWP_NOSIZE), puts it above its siblings when `insertAfter` is
// HWND_TOP (not with SWP_NOZORDER), and shows it (SWP_SHOWWINDOW) or hides it
// (SWP_HIDEWINDOW). Activates nothing. FALSE, with nothing done, for any other window.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// For a child window: SW_HIDE hides it, SW_SHOWNA shows it without activating anything; any
// other command does nothing. TRUE when it was shown before (FALSE also for any other window).
BOOL ShowWindow(HWND window, int command);
BOOL InvalidateRect(HWND window, const RECT* area, BOOL erase);
BOOL UpdateWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* area);
