/*
 * Puts the session's DISPLAY into the environment of one xdotool run and counts any nonzero result
 * as failure.
 */
#include "tests/support/xdotool.h"

#include "tests/support/child_process.h"

bool RunXdotool(const XSession& session, const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildOptions options;
    options.environment = {session.DisplayVariable()};
    return RunCommand(command, options) == 0;
}
