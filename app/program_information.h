// `lumora --help` and `lumora --version`: the usage with the options and the controls, or the
// version, on standard output; and the usage line when nothing was asked for. Only the sole argument counts, so a file named so still
// plays as ./--help.
#pragma once

#include "app/arg_list.h"

// True when the arguments (program path first) were one of the two requests and it has been
// answered; the player then exits 0 without a window.
bool AnswerInformationRequest(ArgList& arguments);
// The one line of usage on standard error, for a command line without arguments.
void ReportUsage();
