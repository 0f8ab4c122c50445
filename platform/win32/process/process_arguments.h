// The arguments the process was started with, stored by the layer's `main` before WinMain
// runs. Written once on the main thread before any other call; read from any thread after.
#pragma once

#include <string>

#include "platform/win32/base/types.h"

void StoreProcessArguments(int argc, char** argv);
// argv[0], or "lumora" when nothing was stored (a test executable).
const std::string& ProgramName();
// The command line after the program path and its separating space (the WinMain argument).
LPWSTR CommandLineTail();
