/*
 * Grows an array of texts on demand, so indexing the entry at the count is how callers append.
 */
#include "app/arg_list.h"

ArgList::ArgList() : entries(new WideText[0]) {}

void ArgList::Reserve(int32_t needed) {
    if (needed <= capacity) return;
    // With index 4, needed is 5 and the capacity becomes 8.
    const int32_t grown = WideText::CapacityFor(needed);
    std::unique_ptr<WideText[]> larger(new WideText[grown]);
    for (int32_t i = 0; i < argCount; ++i) larger[i] = entries[i];
    entries = std::move(larger);
    capacity = grown;
}

WideText& ArgList::operator[](int32_t index) {
    if (index >= argCount) {
        Reserve(index + 1);
        argCount = index + 1;
    }
    return entries[index];
}
