// Atomic counters for reference counts shared between threads.
#pragma once

#include <atomic>

#include "platform/com/types.h"

// Each returns the value after the change.
inline LONG InterlockedIncrement(std::atomic<LONG>* value) { return ++*value; }
inline LONG InterlockedDecrement(std::atomic<LONG>* value) { return --*value; }
