/*
 * Joins the process arguments into one UTF-16 line, quoting just those that NeedsQuotes picks.
 */
#include "platform/win32/process/command_line.h"

#include <algorithm>

#include "platform/crt/path_text.h"

namespace {

bool NeedsQuotes(const std::string& argument) {
    // The empty test comes first because front() must not be called on an empty string.
    return argument.empty() || argument.find(' ') != std::string::npos || argument.front() == '"';
}

}  // namespace

std::u16string BuildCommandLine(const std::vector<std::string>& arguments) {
    std::u16string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (i > 0) line.push_back(u' ');
        const bool quoted = NeedsQuotes(argument);
        std::u16string text = WideFromPathBytes(argument);
        if (quoted) {
            // Done before the wrapping quotes are added, so that these two stay real quotes.
            std::replace(text.begin(), text.end(), u'"', kCarriedQuote);
            line.push_back(u'"');
        }
        line += text;
        if (quoted) line.push_back(u'"');
    }
    return line;
}
