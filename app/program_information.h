// `lumora --help` and `lumora --version`: the usage with the options and the controls, or the
// version, on standard output. Only the sole argument counts, so a file named so still
// plays as ./--help.
#pragma once

#include "app/arg_list.h"

// True when the arguments (program path first) were one of the two requests and it has been
// answered; the player then exits 0 without a window.
bool AnswerInformationRequest(ArgList& arguments);
