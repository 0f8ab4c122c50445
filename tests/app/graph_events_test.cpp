/*
 * Checks how the player drains the graph's event queue: what it fetches and frees, and which
 * events close the window, refit it or mark the end of the sound. A fake event source serves
 * events that a test queues and logs every fetch and release. The fixture registers a made-up main
 * window with the real message queue, so a close shows up as a posted WM_CLOSE that the test can
 * take out and count.
 */
#include <gtest/gtest.h>

#include <deque>
#include <tuple>
#include <vector>

#include "app/controls.h"
#include "app/graph_events.h"
#include "app/player_state.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/queue/message_queue.h"
#include "tests/app/rect_matchers.h"
#include "tests/app/scripted_desktop.h"

namespace {

using Event = std::tuple<LONG, LONG_PTR, LONG_PTR>;

// A queue of events that the test fills; GetEvent fails once it is empty.
class QueuedEvents final : public IMediaEventEx {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The timeout is logged before the queue is looked at, so the final, failing fetch leaves an
    // entry too. On failure the three outputs stay untouched.
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeoutMs) override {
        timeouts.push_back(timeoutMs);
        if (queued.empty()) return E_ABORT;
        std::tie(*code, *param1, *param2) = queued.front();
        queued.pop_front();
        return S_OK;
    }
    HRESULT WaitForCompletion(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override {
        freed.emplace_back(code, param1, param2);
        return S_OK;
    }
    HRESULT SetNotifyWindow(OAHWND, LONG, LONG_PTR) override { return E_NOTIMPL; }

    std::deque<Event> queued;
    std::vector<Event> freed;
    std::vector<LONG> timeouts;
};

// The main window is a handle that the message queue takes messages for, so that the test
// can see what the drain posts.
class Drain : public ::testing::Test {
protected:
    void SetUp() override {
        player.mainWindow = reinterpret_cast<HWND>(uintptr_t{0x61});
        MessageQueue::Instance().Register(player.mainWindow);
        player.mediaEvents = &events;
    }
    // Unregister uses whatever player.mainWindow holds now, so a test that swaps the window has to
    // put the old one back first.
    void TearDown() override {
        MessageQueue::Instance().Unregister(player.mainWindow);
        player.mediaEvents = nullptr;
    }

    // Counting empties the queue, so a second call in the same test sees only what was posted
    // since the first.
    int ClosesPosted() {
        int closes = 0;
        MSG message = {};
        while (MessageQueue::Instance().TakePosted(&message)) {
            EXPECT_EQ(message.hwnd, player.mainWindow);
            if (message.message == WM_CLOSE) ++closes;
        }
        return closes;
    }

    QueuedEvents events;
};

}  // namespace

TEST_F(Drain, FetchesAndReleasesEveryQueuedEventInOneDrainWithoutWaiting) {
    events.queued = {{EC_QUALITY_CHANGE, 7, 8}, {EC_COMPLETE, 1, 2}, {EC_ERRORABORT, 3, 4}, {EC_USERABORT, 5, 6}};
    const std::vector<Event> all(events.queued.begin(), events.queued.end());
    EXPECT_EQ(OnGraphEvent(), 0);
    EXPECT_EQ(events.freed, all);
    // Four events take five fetches, the last one finding the queue empty; a timeout of 0 each
    // time means that the drain never blocks.
    EXPECT_EQ(events.timeouts, (std::vector<LONG>{0, 0, 0, 0, 0}));
    EXPECT_EQ(ClosesPosted(), 2) << "one close for the end of the stream, one for the user abort";
}

TEST_F(Drain, AnErrorAbortAloneDoesNotClose) {
    events.queued = {{EC_ERRORABORT, 0, 0}};
    OnGraphEvent();
    EXPECT_EQ(events.freed.size(), 1u);
    EXPECT_EQ(ClosesPosted(), 0);
}

TEST_F(Drain, AnEndOfStreamCloses) {
    events.queued = {{EC_COMPLETE, 0, 0}};
    OnGraphEvent();
    EXPECT_EQ(ClosesPosted(), 1);
    EXPECT_EQ(OnGraphEvent(), 0) << "an empty queue is a drain that ends at once";
    EXPECT_EQ(ClosesPosted(), 0);
}

TEST_F(Drain, LeavingFullScreenFitsALargerWindowIntoTheWorkArea) {
    ScriptedDesktop desktop;
    desktop.workArea = {0, 0, 1000, 800};
    // The desktop needs a window of its own, while the message queue knows only the fixture's
    // handle, so that handle is saved here and restored before closes are counted.
    const HWND queueWindow = player.mainWindow;
    player.mainWindow = desktop.AddWindow({0, 0, 1200, 900});
    player.homeRect = {0, 0, 1200, 900};
    events.queued = {{EC_FULLSCREEN_LOST, 0, 0}};
    OnGraphEvent();
    player.mainWindow = queueWindow;
    // The 1200 x 900 window exceeds the 1000 x 800 work area both ways, so one move shrinks it to
    // exactly that area.
    EXPECT_EQ(desktop.moves, (std::vector<RECT>{{0, 0, 1000, 800}}));
    EXPECT_EQ(events.freed.size(), 1u);
    EXPECT_EQ(ClosesPosted(), 0);
}

TEST_F(Drain, TheEndOfTheSoundIsNotedWithoutClosingAndASeekForgetsIt) {
    player.audioEnded = false;
    events.queued = {{EC_SOUND_ENDED, 0, 0}};
    OnGraphEvent();
    EXPECT_TRUE(player.audioEnded);
    EXPECT_EQ(events.freed.size(), 1u);
    EXPECT_EQ(ClosesPosted(), 0) << "the pictures may go on";
    SeekTo(1.0);
    EXPECT_FALSE(player.audioEnded) << "the sound plays again from where the seek went";
}
