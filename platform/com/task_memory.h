// The task allocator: memory handed across interfaces is allocated here and freed by the
// receiver with CoTaskMemFree. Thread-safe.
#pragma once

#include "platform/com/types.h"

// Returns a block of at least `size` bytes (a valid unique block for 0), or null when memory
// is exhausted or a test asked for a failure.
void* CoTaskMemAlloc(SIZE_T size);

// Frees a block from CoTaskMemAlloc; null is allowed.
void CoTaskMemFree(void* block);

// For tests of out-of-memory paths only: the next `count` allocations fail.
void FailNextTaskAllocations(int count);
