// Splitting the process command line into arguments.
#pragma once

#include "app/arg_list.h"

// Appends the arguments of the 0-terminated `commandLine` to the empty `list`. Only U+0020
// separates; an argument that begins with a double quote runs to the next double quote (or
// the end), spaces included, without its quotes; any other runs to the next space, quotes
// and all. Every entry ends with a 0 that its count includes; an argument without
// characters makes no entry. A null line gives no entries.
void SplitCommandLine(LPCWSTR commandLine, ArgList* list);
