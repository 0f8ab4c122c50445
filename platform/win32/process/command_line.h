// The process command line in the one-text form that the player splits itself.
#pragma once

#include <string>
#include <vector>

// Joins the arguments (bytes, as the process received them) with single spaces. An argument
// that is empty, holds a space or starts with a double quote is wrapped in double quotes;
// everything else is taken as it is. Bytes become UTF-16 as WideFromPathBytes converts them.
// An argument that holds both a double quote and a space, or starts with one, has no exact
// form in this line: the player's splitter ends a quoted argument at its next double quote.
std::u16string BuildCommandLine(const std::vector<std::string>& arguments);
