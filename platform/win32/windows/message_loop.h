// The message queue of the GUI thread.
#pragma once

#include "platform/win32/base/types.h"

// Runs the event loop until a posted message is there, then returns it: TRUE for any message
// but WM_QUIT, FALSE (0) for WM_QUIT, whose wParam is the exit code. Messages for windows
// that have been destroyed are dropped. GUI thread; the filter arguments must be null, 0, 0.
BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax);
// Makes no character messages: the player reads none. Returns FALSE.
BOOL TranslateMessage(const MSG* message);
// Calls the target window's procedure.
LRESULT DispatchMessageW(const MSG* message);
// Queues a message for a window and wakes the loop. Any thread. FALSE for a window that does
// not exist (any more).
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure directly and returns its result. GUI thread.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with the exit code.
void PostQuitMessage(int exitCode);
DWORD GetCurrentThreadId();
