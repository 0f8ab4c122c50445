/*
 * Starts a thread that waits for the destructor's signal and aborts the process if the limit
 * passes first. The flag, guarded by the lock, decides, so neither a spurious wake-up nor an early
 * signal misleads it.
 */
#include "tests/framework/support/watchdog.h"

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(std::chrono::seconds limit, const char* what) {
    thread = std::thread([this, limit, what] {
        std::unique_lock<std::mutex> guard(lock);
        if (!finished.wait_for(guard, limit, [this] { return done; })) {
            std::fprintf(stderr, "watchdog: %s did not finish within %lld s (deadlock?)\n", what,
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::abort();
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    finished.notify_all();
    thread.join();
}
