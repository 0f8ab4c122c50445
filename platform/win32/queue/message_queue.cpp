/*
 * Holds posted messages and the quit request behind one mutex, so that other threads can add while
 * the GUI thread takes. Adding also wakes the waiting loop through MessageWait. Quit is a flag
 * outside the queue, so the reader must try TakePosted before TakeQuit to get it last.
 */
#include "platform/win32/queue/message_queue.h"

#include <algorithm>
#include <chrono>

#include "platform/win32/base/messages.h"
#include "platform/win32/queue/message_wait.h"

MessageQueue& MessageQueue::Instance() {
    static MessageQueue instance;
    return instance;
}

void MessageQueue::Register(HWND window) {
    std::lock_guard<std::mutex> guard(lock);
    registered.insert(window);
}

void MessageQueue::Unregister(HWND window) {
    std::lock_guard<std::mutex> guard(lock);
    registered.erase(window);
    // The same lock covers both steps, so no Post can slip a message in between them.
    posted.erase(
        std::remove_if(posted.begin(), posted.end(), [&](const Posted& entry) { return entry.message.hwnd == window; }),
        posted.end());
}

bool MessageQueue::Post(const MSG& message, uint8_t modifiers) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (message.hwnd != nullptr && registered.count(message.hwnd) == 0) return false;
        posted.push_back(Posted{message, modifiers});
    }
    // The message is already queued here, so a loop that wakes finds it.
    MessageWait::Instance().Wake();
    return true;
}

void MessageQueue::PostQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> guard(lock);
        quitRequested = true;
        quitCode = exitCode;
    }
    MessageWait::Instance().Wake();
}

bool MessageQueue::TakePosted(MSG* message, uint8_t* modifiers) {
    std::lock_guard<std::mutex> guard(lock);
    if (posted.empty()) return false;
    *message = posted.front().message;
    if (modifiers != nullptr) *modifiers = posted.front().modifiers;
    posted.pop_front();
    return true;
}

bool MessageQueue::TakeQuit(MSG* message) {
    std::lock_guard<std::mutex> guard(lock);
    if (!quitRequested) return false;
    // Several requests before this point merge into one WM_QUIT with the latest exit code.
    quitRequested = false;
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, MessageTime(), {0, 0}};
    return true;
}

DWORD MessageTime() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the stamp wraps about every 49.7 days.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
