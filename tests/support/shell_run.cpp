/*
 * Wraps a command line so that its two output streams land in scratch files, runs it with
 * std::system and reads both files back.
 */
#include "tests/support/shell_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string ShellQuoted(const std::string& text) { return "'" + text + "'"; }

std::string ReadFileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

ShellRun RunShell(const ScratchDirectory& scratch, const std::string& line) {
    const std::string out = scratch.File("shell.out");
    const std::string err = scratch.File("shell.err");
    // The braces make the redirections cover the whole line: for "a; b" the output of both
    // commands is caught, not just that of b.
    const std::string redirected = "{ " + line + "; } >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    const int status = std::system(redirected.c_str());
    ShellRun run;
    run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFileText(out);
    run.err = ReadFileText(err);
    return run;
}
