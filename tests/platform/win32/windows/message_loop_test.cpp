/*
 * Exercises message posting, sending, quitting, closing and dispatching on windows made by the
 * fixture. A posted message waits in the queue of the thread that created the window until
 * CollectMessages, CollectFor or GetMessageW takes it, and it reaches the window procedure only
 * when a test hands it to DispatchMessageW. The fixture's record of received messages shows what
 * the procedure got, so tests that count it call ClearReceived first to drop the messages of
 * window creation.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/windows/message_loop.h"
#include "tests/platform/win32/window_test_fixture.h"

namespace {

constexpr RECT kOuter{50, 50, 400, 300};

int CountOf(const std::vector<ReceivedMessage>& received, UINT code) {
    int count = 0;
    for (const ReceivedMessage& message : received) count += message.message == code ? 1 : 0;
    return count;
}

class MessageLoop : public WindowTest {};

TEST_F(MessageLoop, PostedMessagesComeBackInOrderAndReachTheProcedureWhenDispatched) {
    HWND window = CreateTopLevel(kOuter);
    // wParam carries the posting order, 0 to 4, which the checks below compare with the order of
    // arrival.
    for (WPARAM i = 0; i < 5; ++i) ASSERT_TRUE(PostMessageW(window, WM_USER, i, 0));
    ClearReceived();
    const std::vector<MSG> messages =
        CollectMessages([](const MSG& m) { return m.message == WM_USER && m.wParam == 4; }, std::chrono::seconds(2));
    // Has to be an ASSERT: the loop below indexes five entries and would read past the end of a
    // shorter vector.
    ASSERT_EQ(messages.size(), 5u);
    for (WPARAM i = 0; i < 5; ++i) {
        EXPECT_EQ(messages[i].wParam, i);
        EXPECT_EQ(messages[i].hwnd, window);
        DispatchMessageW(&messages[i]);
    }
    EXPECT_EQ(CountOf(Received(), WM_USER), 5);
}

TEST_F(MessageLoop, PostFromAnotherThreadWakesTheWaitingLoop) {
    HWND window = CreateTopLevel(kOuter);
    // Takes what creating the window may have queued, so that the wait below depends on the other
    // thread's post.
    CollectFor(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    std::thread poster([window] {
        // Gives the loop time to start waiting, so the post has to wake it instead of being found
        // already queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        PostMessageW(window, WM_USER, 1, 2);
    });
    const std::vector<MSG> messages =
        CollectMessages([](const MSG& m) { return m.message == WM_USER; }, std::chrono::seconds(10));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the first ASSERT, which returns from the test on failure; destroying a thread
    // that is still joinable would terminate the process.
    poster.join();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().message, WM_USER);
    // The post comes after about 100 ms and the deadline after 10 s, so a limit of 5 s tells the
    // two apart even on a slow machine.
    EXPECT_LT(waited, std::chrono::seconds(5)) << "the post woke the loop rather than the deadline";
}

TEST_F(MessageLoop, ManyThreadsPostingLoseNothing) {
    HWND window = CreateTopLevel(kOuter);
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([window] {
            for (int i = 0; i < kEach; ++i) PostMessageW(window, WM_USER + 1, 0, 0);
        });
    }
    // The posting threads never touch this counter; only the predicate below changes it.
    int received = 0;
    CollectMessages(
        [&](const MSG& m) {
            received += m.message == WM_USER + 1 ? 1 : 0;
            // Stops at 4 x 500 = 2000. A lost message would keep the collection going to its
            // deadline and leave the count short.
            return received == kThreads * kEach;
        },
        std::chrono::seconds(20));
    for (std::thread& poster : posters) poster.join();
    EXPECT_EQ(received, kThreads * kEach);
}

TEST_F(MessageLoop, QuitComesAfterPostedMessagesAndReturnsZeroWithTheExitCode) {
    HWND window = CreateTopLevel(kOuter);
    CollectFor(std::chrono::milliseconds(50));
    // Posted first but delivered last: the quit request is a flag on the thread's queue, which
    // GetMessageW turns into WM_QUIT only once no posted message is left.
    PostQuitMessage(3);
    PostMessageW(window, WM_USER, 0, 0);
    MSG message{};
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER);
    // GetMessageW returns zero for WM_QUIT alone, which is what ends a usual message loop; the
    // exit code 3 travels in wParam.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(MessageLoop, SecondQueuedCloseHasNoEffect) {
    HWND window = CreateTopLevel(kOuter);
    PostMessageW(window, WM_CLOSE, 0, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    PostMessageW(window, WM_USER, 0, 0);
    ClearReceived();
    int closes = 0;
    int others = 0;
    CollectMessages(
        [&](const MSG& message) {
            closes += message.message == WM_CLOSE ? 1 : 0;
            others += message.message == WM_USER ? 1 : 0;
            // Dispatching the first WM_CLOSE from inside the predicate destroys the window before
            // the next message is taken, so the second WM_CLOSE and the WM_USER go with it.
            // Returning false keeps the collection running for the whole 300 ms, long enough for a
            // leftover to show up.
            DispatchMessageW(&message);
            return false;
        },
        std::chrono::milliseconds(300));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(others, 0) << "dropped with its destroyed window";
    EXPECT_EQ(CountOf(Received(), WM_DESTROY), 1);
    EXPECT_FALSE(PostMessageW(window, WM_CLOSE, 0, 0));
}

TEST_F(MessageLoop, MessagesForAChildDieWithItsParent) {
    HWND window = CreateTopLevel(kOuter);
    HWND child = CreateChild(window, kTestClass, WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, 3);
    PostMessageW(child, WM_USER, 0, 0);
    DestroyWindow(window);
    // Destroying a window destroys its children too, and the message still queued for the child
    // must not come out afterwards.
    for (const MSG& message : CollectFor(std::chrono::milliseconds(100))) EXPECT_NE(message.hwnd, child);
}

TEST_F(MessageLoop, SendCallsTheProcedureDirectlyAndReturnsItsResult) {
    HWND window = CreateTopLevel(kOuter);
    SetHandler([](const ReceivedMessage& message) -> std::optional<LRESULT> {
        if (message.message == WM_USER + 2) return static_cast<LRESULT>(message.wParam * 2);
        return std::nullopt;
    });
    // The handler doubles wParam, so 21 comes back as 42; the check after it shows that the sent
    // message never entered the queue.
    EXPECT_EQ(SendMessageW(window, WM_USER + 2, 21, 0), 42);
    for (const MSG& message : CollectFor(std::chrono::milliseconds(50))) EXPECT_NE(message.message, WM_USER + 2);
}

// Globals, because a timer procedure is a plain function pointer and cannot carry captured state.
std::atomic<int> timerProcedureCalls{0};
UINT_PTR timerProcedureId = 0;

void CountingTimerProcedure(HWND, UINT, UINT_PTR id, DWORD) {
    ++timerProcedureCalls;
    timerProcedureId = id;
}

TEST_F(MessageLoop, DispatchGivesATimerMessageWithAProcedureToThatProcedure) {
    HWND window = CreateTopLevel(kOuter);
    ClearReceived();
    // Built by hand, with no timer running. For WM_TIMER a procedure address in lParam makes
    // DispatchMessageW call that procedure, with wParam as the id, in place of the window
    // procedure.
    const MSG tick{window, WM_TIMER, 9, reinterpret_cast<LPARAM>(&CountingTimerProcedure), 0, {0, 0}};
    DispatchMessageW(&tick);
    EXPECT_EQ(timerProcedureCalls.load(), 1);
    EXPECT_EQ(timerProcedureId, 9u);
    EXPECT_EQ(CountOf(Received(), WM_TIMER), 0);
}

TEST(ThreadIdentity, EachThreadHasItsOwnStableId) {
    const DWORD mine = GetCurrentThreadId();
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD other = 0;
    // The join makes the write to `other` visible here. A thread id can be reused after its thread
    // ends, but this thread lives throughout, so the two must differ.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, mine);
}

}  // namespace
