#include "app/command_line.h"

namespace {

constexpr WCHAR kSpace = u' ';
constexpr WCHAR kQuote = u'"';

// Ends the argument being filled, if it has any character, and moves to the next one.
void FinishArgument(ArgList* list, int32_t* index) {
    if (*index < list->Count()) {
        (*list)[*index].Append(WCHAR{0});
        ++*index;
    }
}

// Appends the characters from `cursor` up to (not including) `stop` or the end of the
// line to entry `index`; returns where it stopped.
LPCWSTR TakeUntil(LPCWSTR cursor, WCHAR stop, ArgList* list, int32_t index) {
    for (; *cursor != 0 && *cursor != stop; ++cursor) (*list)[index].Append(*cursor);
    return cursor;
}

}  // namespace

void SplitCommandLine(LPCWSTR commandLine, ArgList* list) {
    if (commandLine == nullptr) return;
    int32_t index = 0;
    LPCWSTR cursor = commandLine;
    while (*cursor != 0) {
        if (*cursor == kSpace) {
            FinishArgument(list, &index);
            ++cursor;
        } else if (*cursor == kQuote) {
            cursor = TakeUntil(cursor + 1, kQuote, list, index);
            if (*cursor == kQuote) {
                FinishArgument(list, &index);
                ++cursor;
            }
        } else {
            cursor = TakeUntil(cursor, kSpace, list, index);
        }
    }
    FinishArgument(list, &index);
}
