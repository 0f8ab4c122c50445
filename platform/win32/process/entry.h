// Process entry. The layer's `main` stores argv, builds the command line and calls WinMain,
// which the application defines.
#pragma once

#include "platform/win32/base/types.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand);

// The command line as one UTF-16 text: the arguments joined by single spaces, an argument
// that is empty, holds a space or starts with a double quote wrapped in double quotes (its
// own quotes carried as kCarriedQuote, so that they do not end it). Bytes of an argument that
// are not UTF-8 are carried so that the path converts back to the same bytes. Valid for the
// life of the process.
LPWSTR GetCommandLineW();

// The program's own module for null, else null.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
