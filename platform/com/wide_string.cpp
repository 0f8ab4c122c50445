/*
 * Null-tolerant helpers for terminated UTF-16 that work on code units, so a surrogate pair counts
 * as two.
 */
#include "platform/com/wide_string.h"

int lstrlenW(LPCWSTR text) {
    if (text == nullptr) return 0;
    int length = 0;
    while (text[length] != 0) ++length;
    return length;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
    if (a == nullptr) a = u"";
    if (b == nullptr) b = u"";
    // Checking only a for the end suffices, since a shorter b differs there.
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

LPWSTR lstrcpynW(LPWSTR target, LPCWSTR source, int capacity) {
    if (target == nullptr || capacity <= 0) return target;
    int i = 0;
    if (source != nullptr) {
        // Capacity 4 leaves room for three characters and the terminator.
        for (; i < capacity - 1 && source[i] != 0; ++i) target[i] = source[i];
    }
    target[i] = 0;
    return target;
}
