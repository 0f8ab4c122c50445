// lumora-render's usage line and help text, in one place.
#pragma once

// "usage: ..." lines for wrong usage, on standard error.
extern const char* const kRenderUsage;
// The full help: what the tool does, its options, and how each output type is encoded.
extern const char* const kRenderHelp;
