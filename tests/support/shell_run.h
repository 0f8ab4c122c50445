// Command lines run through the shell to their end, as the whole-program tests run the
// programs and the desktop's own tools.
#pragma once

#include <string>

#include "tests/support/test_media.h"

// `text` in single quotes, for names without a single quote of their own.
std::string ShellQuoted(const std::string& text);

// The whole file as text; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

struct ShellRun {
    int exitCode = -1;  // -1 when the command did not exit by itself
    std::string out;
    std::string err;
};

// Runs `line` with its standard output and error kept apart, in files of `scratch`.
ShellRun RunShell(const ScratchDirectory& scratch, const std::string& line);
