// The process command line in the one-text form that the player splits itself.
#pragma once

#include <string>
#include <vector>

// Joins the arguments (bytes, as the process received them) with single spaces. An argument
// that is empty, holds a space or starts with a double quote is wrapped in double quotes;
// everything else is taken as it is. Bytes become UTF-16 as WideFromPathBytes converts them.
// The player's splitter ends a quoted argument at its next double quote, so inside quotes each
// double quote of the argument travels as kCarriedQuote, which the path conversion and the
// window system turn back into the quote: every non-empty argument arrives exactly.
std::u16string BuildCommandLine(const std::vector<std::string>& arguments);
