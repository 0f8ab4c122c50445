// Ends the test process when a test does not finish in time, so that a deadlock fails the
// run with a message instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class Watchdog {
public:
    // Armed from construction; `what` names the test in the message.
    Watchdog(std::chrono::seconds limit, const char* what);
    // Disarms and joins.
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};
