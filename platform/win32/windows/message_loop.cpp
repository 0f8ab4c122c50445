/*
 * Carries messages from the queue to the window procedures. GetMessageW waits until a posted
 * message, a quit or a due timer can be taken; DispatchMessageW then runs a timer's callback or
 * goes through SendMessageW, which finds the window in the table and calls its procedure directly.
 * PostMessageW queues instead, storing the modifiers held at that moment, which GetMessageW later
 * hands to GetKeyState.
 */
#include "platform/win32/windows/message_loop.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win32/base/messages.h"
#include "platform/win32/queue/message_queue.h"
#include "platform/win32/queue/message_wait.h"
#include "platform/win32/queue/window_timers.h"
#include "platform/win32/windows/gui_application.h"
#include "platform/win32/windows/key_state.h"
#include "platform/win32/windows/window_object.h"
#include "platform/win32/windows/window_table.h"

namespace {

bool IsKeyMessage(UINT message) { return message >= WM_KEYDOWN && message <= WM_SYSKEYUP; }

}  // namespace

BOOL GetMessageW(MSG* message, HWND, UINT, UINT) {
    // Without a window system no message can ever come: the loop ends at once.
    if (!EnsureApplication()) {
        *message = MSG{nullptr, WM_QUIT, 0, 0, MessageTime(), {0, 0}};
        return FALSE;
    }
    MessageQueue& queue = MessageQueue::Instance();
    uint8_t modifiers = 0;
    // Posted messages come first, then WM_QUIT, then timers, whose ticks may wait.
    while (!queue.TakePosted(message, &modifiers) && !queue.TakeQuit(message) &&
           !WindowTimers::Instance().TakeDue(message)) {
        MessageWait::Instance().Wait();
    }
    // Other messages leave the state alone, so a timer tick handled after Ctrl+A still reads Ctrl
    // as down.
    if (IsKeyMessage(message->message)) SetMessageKeyState(modifiers);
    return message->message != WM_QUIT ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* message) {
    if (message == nullptr || message->hwnd == nullptr) return 0;
    // A nonzero lParam is the timer's callback, called in place of the window procedure, and the
    // result is then 0.
    if (message->message == WM_TIMER && message->lParam != 0) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, message->time);
        return 0;
    }
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Key messages are posted while their key event is delivered, on the GUI thread.
    const uint8_t modifiers = IsKeyMessage(message) ? HeldModifiers() : 0;
    return MessageQueue::Instance().Post(MSG{window, message, wParam, lParam, MessageTime(), {0, 0}}, modifiers) ? TRUE
                                                                                                                 : FALSE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Looking the handle up on every call makes a message to a window already removed from the
    // table return 0.
    WindowObject* target = WindowTable::Instance().Find(window);
    if (target == nullptr) return 0;
    return target->Procedure()(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { MessageQueue::Instance().PostQuit(exitCode); }

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
