/*
 * Wraps malloc and free behind a process-wide counter of allocations that must fail first.
 */
#include "platform/com/task_memory.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> failuresPending{0};

bool TakeInjectedFailure() {
    int pending = failuresPending.load(std::memory_order_relaxed);
    while (pending > 0) {
        // On failure pending is reloaded, so two threads cannot consume the same injected failure.
        if (failuresPending.compare_exchange_weak(pending, pending - 1)) return true;
    }
    return false;
}

}  // namespace

void* CoTaskMemAlloc(SIZE_T size) {
    if (TakeInjectedFailure()) return nullptr;
    // malloc(0) may return null, which would look like exhaustion.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void* block) { std::free(block); }

void FailNextTaskAllocations(int count) { failuresPending.store(count); }
