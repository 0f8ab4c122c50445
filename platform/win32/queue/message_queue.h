// The queue of posted messages. Only windows that are registered take messages: a window is
// registered from its creation until it is destroyed, and unregistering drops whatever is
// still queued for it, so a late message never reaches a destroyed window. Handles are never
// reused, so nothing meant for an old window reaches a new one.
#pragma once

#include <deque>
#include <mutex>
#include <unordered_set>

#include "platform/win32/base/types.h"

class MessageQueue {
public:
    static MessageQueue& Instance();

    // Any thread.
    void Register(HWND window);
    void Unregister(HWND window);
    // Queues the message and wakes the GUI thread; false when its window is not registered.
    // A null window makes a message for the thread itself. A key message carries the
    // modifier keys held when it was made (KeyModifier bits). Any thread.
    bool Post(const MSG& message, uint8_t modifiers = 0);
    // Asks for WM_QUIT with the exit code, returned once no posted message is left. Any thread.
    void PostQuit(int exitCode);

    // The oldest posted message, and the modifiers it was posted with. GUI thread.
    bool TakePosted(MSG* message, uint8_t* modifiers = nullptr);
    // WM_QUIT when it has been asked for; asks only once. GUI thread.
    bool TakeQuit(MSG* message);

private:
    std::mutex lock;
    struct Posted {
        MSG message;
        uint8_t modifiers;
    };
    std::deque<Posted> posted;
    std::unordered_set<HWND> registered;
    bool quitRequested = false;
    int quitCode = 0;
};

// Milliseconds on a monotonic clock, the time stamp of queued messages.
DWORD MessageTime();
