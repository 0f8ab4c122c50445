/*
 * Checks window timers by counting WM_TIMER messages, since every SetTimer call here passes no
 * procedure. PumpFor lets time pass without taking messages, while CollectFor takes them and hands
 * them to TicksOf. The tests run in real time, so they expect ranges and not exact counts.
 */
#include <chrono>

#include "platform/win32/base/messages.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/timer.h"
#include "tests/platform/win32/window_test_fixture.h"

namespace {

constexpr RECT kOuter{50, 50, 400, 300};

// Matches window and id together, because ids are per window and two windows may both use 1.
int TicksOf(const std::vector<MSG>& messages, HWND window, UINT_PTR id) {
    int ticks = 0;
    for (const MSG& message : messages) {
        ticks += message.message == WM_TIMER && message.hwnd == window && message.wParam == id ? 1 : 0;
    }
    return ticks;
}

class Timers : public WindowTest {};

TEST_F(Timers, TimerTicksWithItsPeriod) {
    HWND window = CreateTopLevel(kOuter);
    ASSERT_EQ(SetTimer(window, 1, 100, nullptr), 1u);
    const int ticks = TicksOf(CollectFor(std::chrono::milliseconds(1050)), window, 1);
    // Ten periods of 100 ms fit into 1050 ms; the lower limit allows for a slow machine and the
    // upper one for a single extra tick.
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 11);
    KillTimer(window, 1);
}

TEST_F(Timers, AtMostOneTickWaitsWhileNobodyTakesMessages) {
    HWND window = CreateTopLevel(kOuter);
    SetTimer(window, 1, 20, nullptr);
    // Qt's loop runs for fifteen periods, but no message is taken.
    PumpFor(std::chrono::milliseconds(300));
    // One pending tick plus at most two from 30 ms of collecting makes 3; a queue that kept each
    // tick would give about 15.
    const int ticks = TicksOf(CollectFor(std::chrono::milliseconds(30)), window, 1);
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 3) << "the pending tick and at most the periods of the collection itself";
}

TEST_F(Timers, KillStopsTheTimerAndWithdrawsAPendingTick) {
    HWND window = CreateTopLevel(kOuter);
    SetTimer(window, 4, 20, nullptr);
    PumpFor(std::chrono::milliseconds(100));
    // Five periods have passed unread, so a tick is waiting when the timer is killed. The second
    // call fails because the id is gone.
    EXPECT_TRUE(KillTimer(window, 4));
    EXPECT_FALSE(KillTimer(window, 4));
    EXPECT_EQ(TicksOf(CollectFor(std::chrono::milliseconds(200)), window, 4), 0);
}

TEST_F(Timers, SettingAgainReplacesThePeriod) {
    HWND window = CreateTopLevel(kOuter);
    SetTimer(window, 2, 1000, nullptr);
    SetTimer(window, 2, 50, nullptr);
    // About ten ticks fit at 50 ms, while the first period of 1000 ms would give none in this
    // time.
    EXPECT_GE(TicksOf(CollectFor(std::chrono::milliseconds(500)), window, 2), 3);
}

TEST_F(Timers, TimersOfADestroyedWindowStop) {
    HWND window = CreateTopLevel(kOuter);
    // This window's timer has the same id and must go on ticking when the first window is
    // destroyed.
    HWND other = CreateTopLevel(RECT{500, 50, 800, 300});
    SetTimer(window, 1, 20, nullptr);
    SetTimer(other, 1, 20, nullptr);
    PumpFor(std::chrono::milliseconds(60));
    DestroyWindow(window);
    const std::vector<MSG> after = CollectFor(std::chrono::milliseconds(200));
    EXPECT_EQ(TicksOf(after, window, 1), 0);
    EXPECT_GE(TicksOf(after, other, 1), 3);
    EXPECT_EQ(SetTimer(window, 1, 20, nullptr), 0u);
}

}  // namespace
