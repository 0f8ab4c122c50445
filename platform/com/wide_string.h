// Terminated UTF-16 string helpers of the base system.
#pragma once

#include "platform/com/types.h"

// Characters before the terminator; 0 for null.
int lstrlenW(LPCWSTR text);

// Ordinal comparison, case-sensitive: negative, 0 or positive.
int lstrcmpW(LPCWSTR a, LPCWSTR b);

// Copies at most `capacity` − 1 characters and always terminates (for capacity ≥ 1).
LPWSTR lstrcpynW(LPWSTR target, LPCWSTR source, int capacity);
