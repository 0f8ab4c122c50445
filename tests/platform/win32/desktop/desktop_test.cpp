/*
 * Creates windows on an X server, some directly through the X() session as foreign windows and
 * some through the Win32 layer, and compares what the layer's desktop calls answer with what the
 * session reports. Window manager and server react asynchronously, so a test usually polls for a
 * state before it asserts on it. Foreign windows appear as handles whose value is their X id,
 * while the layer's own windows have handles that must be translated with NativeIdOf. The final
 * test needs no X window: it installs a scripted backend and checks which backend method each
 * Win32 call reaches, and in what order.
 */
#include <QWidget>
#include <algorithm>
#include <functional>

#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/desktop.h"
#include "platform/win32/desktop/desktop_backend.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/desktop/monitors.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/x11/x_connection.h"
#include "tests/platform/win32/window_test_fixture.h"
#include "tests/support/wait_until.h"

namespace {

XRect ToX(const RECT& rect) { return XRect{rect.left, rect.top, rect.right, rect.bottom}; }

// Recovers the X id from a foreign window's handle. For a window of the layer the result is just
// the handle's number, not its X id, so there it serves only to tell the window apart from a
// foreign one.
uint32_t IdOf(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

std::vector<HWND> Enumerate() {
    std::vector<HWND> windows;
    // The callback captures nothing, so that it converts to a plain function pointer; the vector
    // travels through the LPARAM instead. Returning TRUE keeps the enumeration going to its end.
    EnumDesktopWindows(
        GetThreadDesktop(GetCurrentThreadId()),
        [](HWND window, LPARAM context) {
            reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

class Desktop : public WindowTest {
protected:
    // The layer's top-level window, shown and managed.
    HWND OwnWindow(const RECT& outer) {
        HWND window = CreateTopLevel(outer);
        const uint32_t native = NativeIdOf(window);
        // Tests compare the enumeration with the stacking order, so the window must have entered
        // that order first. Without a window manager the second condition ends this wait at once.
        EXPECT_TRUE(PumpUntil([&] {
            const std::vector<uint32_t> stacking = X().Stacking();
            return std::find(stacking.begin(), stacking.end(), native) != stacking.end() || !X().HasWindowManager();
        }));
        // Being listed in the stacking order does not yet mean being mapped, so viewability is
        // awaited separately.
        EXPECT_TRUE(PumpUntil([&] { return X().IsViewable(native); }));
        return window;
    }

    // The enumeration as X tells it: the root first, then the stacking order, with the
    // layer's own window under its own handle.
    std::vector<HWND> Expected(HWND own, bool withRoot) {
        std::vector<HWND> expected;
        if (withRoot) expected.push_back(RootHandle());
        for (uint32_t id : X().Stacking()) {
            // A foreign id is widened to pointer size and used as the handle itself: id 0x400001
            // becomes handle 0x400001.
            expected.push_back(id == NativeIdOf(own) ? own : reinterpret_cast<HWND>(static_cast<uintptr_t>(id)));
        }
        return expected;
    }

    // Takes the bottom entry of a fresh enumeration, which must not be empty. Expected() therefore
    // compares that entry with itself, and a test has to prove by other means that it is the
    // background, as the next one does by its rectangle.
    HWND RootHandle() { return Enumerate().front(); }
};

// The windows are created in the order first, own, second, and each new one is expected above
// those before it.
TEST_F(Desktop, EnumerationGoesBottomToTopAfterABackgroundCoveringTheScreen) {
    const uint32_t first = X().CreateWindow(XRect{50, 60, 250, 200}, "first");
    HWND own = OwnWindow(RECT{300, 300, 700, 600});
    const uint32_t second = X().CreateWindow(XRect{400, 100, 600, 300}, "second");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    const std::vector<HWND> listed = Enumerate();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed, Expected(own, true));
    RECT background{};
    ASSERT_TRUE(GetWindowRect(listed.front(), &background));
    EXPECT_EQ(ToX(background), X().Screen());
    EXPECT_TRUE(IsWindowVisible(listed.front()));
    // Gives the place of a foreign window in the list, or end() if it is missing. A smaller
    // iterator means lower in the stack, so EXPECT_LT reads as "lies below".
    const auto position = [&](uint32_t id) {
        return std::find(listed.begin(), listed.end(), reinterpret_cast<HWND>(static_cast<uintptr_t>(id)));
    };
    EXPECT_LT(position(first), std::find(listed.begin(), listed.end(), own));
    EXPECT_LT(std::find(listed.begin(), listed.end(), own), position(second));
}

TEST_F(Desktop, DesktopWithABackgroundWindowOfItsOwnGetsNoneReported) {
    const XRect screen = X().Screen();
    // A window of the Desktop kind that covers the screen takes the place of the root entry, hence
    // Expected() is asked for a list without the root.
    const uint32_t background = X().CreateWindow(screen, "desktop", XWindowKind::Desktop);
    ASSERT_NE(background, 0u);
    HWND own = OwnWindow(RECT{300, 300, 700, 600});
    const std::vector<HWND> listed = Enumerate();
    EXPECT_EQ(listed, Expected(own, false));
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(IdOf(listed.front()), background);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(listed.front(), &rect));
    EXPECT_EQ(ToX(rect), screen);
}

TEST_F(Desktop, ForeignWindowsTellVisibilityAndTheirOuterRectangle) {
    const uint32_t foreign = X().CreateWindow(XRect{300, 300, 500, 400}, "foreign");
    HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(foreign));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(handle, &rect));
    EXPECT_EQ(ToX(rect), *X().OuterRect(foreign));
    // The window was asked for with its client area at top 300; the title bar lies above that, so
    // the outer rectangle has to start higher.
    EXPECT_LT(rect.top, 300) << "the frame is included";
    EXPECT_TRUE(IsWindowVisible(handle));
    // Visibility is read once, without polling, so the answer must reflect the unmapping as soon
    // as SetMapped returns.
    ASSERT_TRUE(X().SetMapped(foreign, false));
    EXPECT_FALSE(IsWindowVisible(handle));
    X().Destroy(foreign);
    // A failing GetWindowRect is the sign that the layer has noticed the destruction; from then on
    // the stale handle must also count as invisible.
    EXPECT_TRUE(WaitUntil([&] { return !GetWindowRect(handle, &rect); }));
    EXPECT_FALSE(IsWindowVisible(handle));
}

TEST_F(Desktop, AnswersDuringTheEnumerationAreTheDesktopsState) {
    X().CreateWindow(XRect{50, 60, 250, 200}, "a");
    const uint32_t minimized = X().CreateWindow(XRect{100, 500, 300, 700}, "b");
    X().CreateWindow(XRect{600, 100, 900, 400}, "c");
    OwnWindow(RECT{300, 300, 700, 600});
    X().RequestMinimized(minimized);
    // The minimised state and the unmapping are separate changes on the server, so both are
    // awaited before the enumeration takes place.
    ASSERT_TRUE(WaitUntil([&] { return X().IsMinimized(minimized) && !X().IsViewable(minimized); }));
    struct Seen {
        HWND window;
        BOOL visible;
        BOOL hasRect;
        RECT rect;
    };
    std::vector<Seen> during;
    EnumDesktopWindows(
        GetThreadDesktop(GetCurrentThreadId()),
        [](HWND window, LPARAM context) {
            // The rectangle is fetched in a second step because GetWindowRect writes into the
            // record, which has to exist first.
            Seen seen{window, IsWindowVisible(window), FALSE, RECT{}};
            seen.hasRect = GetWindowRect(window, &seen.rect);
            reinterpret_cast<std::vector<Seen>*>(context)->push_back(seen);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&during));
    ASSERT_EQ(during.size(), 5u) << "the background, three foreign windows and the layer's own";
    // Asks the same questions again after the enumeration: answers given inside the callback must
    // match those given outside it.
    for (const Seen& seen : during) {
        RECT rect{};
        EXPECT_EQ(seen.visible, IsWindowVisible(seen.window));
        EXPECT_EQ(seen.visible, IdOf(seen.window) != minimized) << "a minimised window covers nothing";
        EXPECT_EQ(seen.hasRect, GetWindowRect(seen.window, &rect));
        EXPECT_TRUE(seen.hasRect);
        EXPECT_EQ(ToX(seen.rect), ToX(rect));
    }
}

TEST_F(Desktop, CallbackReturningFalseEndsTheEnumeration) {
    X().CreateWindow(XRect{50, 60, 250, 200}, "a");
    X().CreateWindow(XRect{300, 60, 450, 200}, "b");
    int visits = 0;
    // Stopping early is not a failure: the call still returns TRUE. At least two windows exist, so
    // a count of 1 shows that the FALSE was obeyed.
    EXPECT_TRUE(EnumDesktopWindows(
        GetThreadDesktop(GetCurrentThreadId()),
        [](HWND, LPARAM context) {
            ++*reinterpret_cast<int*>(context);
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&visits)));
    EXPECT_EQ(visits, 1);
}

TEST_F(Desktop, ActiveWindowIsOnlyEverOneOfThisProgramsOwn) {
    HWND own = OwnWindow(RECT{300, 300, 700, 600});
    const uint32_t foreign = X().CreateWindow(XRect{50, 60, 250, 200}, "foreign");
    // The window manager may still be settling the focus of the new windows: wait for the
    // answer rather than reading it once.
    ASSERT_TRUE(X().Activate(NativeIdOf(own)));
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == own; }));
    ASSERT_TRUE(X().Activate(foreign));
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
    // The video renderer shows full-screen video in a top-level widget of its own.
    QWidget fullScreen;
    fullScreen.setGeometry(0, 0, 320, 240);
    fullScreen.show();
    const uint32_t video = static_cast<uint32_t>(fullScreen.winId());
    // The frame is awaited as well, since the outer rectangle compared at the end includes it.
    ASSERT_TRUE(PumpUntil([&] { return X().IsViewable(video) && X().Frame(video).has_value(); }));
    ASSERT_TRUE(X().Activate(video));
    HWND active = GetActiveWindow();
    // The widget was not created through the layer, yet it belongs to this program, so it gets a
    // handle of its own where the foreign window above gave null.
    EXPECT_NE(active, nullptr);
    EXPECT_NE(active, own);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(active, &rect));
    EXPECT_EQ(ToX(rect), *X().OuterRect(video));
}

namespace {

// How many requests the layer's own X connection sends while `call` runs: each request
// numbers the next, so two empty requests around the call count what went between.
int RequestsDuring(const std::function<void()>& call) {
    xcb_connection_t* connection = XConnection::Get()->Raw();
    const unsigned before = xcb_no_operation(connection).sequence;
    call();
    // If the first empty request is number 100 and the call sends one, the second is 102, and 102
    // - 100 - 1 = 1; with nothing between it is 101, giving 0. The unsigned subtraction also holds
    // when the numbers wrap round.
    return static_cast<int>(xcb_no_operation(connection).sequence - before - 1);
}

}  // namespace

TEST_F(Desktop, WhatTheEscapeAsksEveryTickNeedsNoRequestUntilTheServerTellsOfAChange) {
    HWND own = OwnWindow(RECT{300, 300, 700, 600});
    const uint32_t native = NativeIdOf(own);
    ASSERT_TRUE(X().Activate(native));
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == own; }));
    RECT rect{};
    RECT area{};
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    const auto tick = [&] {
        IsWindowVisible(own);
        GetWindowPlacement(own, &placement);
        GetActiveWindow();
        GetWindowRect(own, &rect);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        GetSystemMetrics(SM_CXSCREEN);
    };
    // This first round is left uncounted, as it may still have to ask the server for something;
    // the rounds after it must be answered from what is already known.
    tick();
    EXPECT_EQ(RequestsDuring(tick), 0);
    EXPECT_EQ(RequestsDuring(tick), 0);

    const XRect oldArea = X().WorkArea();
    // Each side moves by a different amount, so a mix-up of sides would show.
    const XRect newArea{oldArea.left + 10, oldArea.top + 20, oldArea.right - 30, oldArea.bottom - 40};
    X().SetWorkArea(newArea);
    EXPECT_TRUE(PumpUntil([&] {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        return ToX(area) == newArea;
    }));
    X().SetWorkArea(oldArea);
    EXPECT_TRUE(PumpUntil([&] {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        return ToX(area) == oldArea;
    }));

    const std::optional<XRect> inner = X().ClientRect(native);
    ASSERT_TRUE(inner);
    // The extents are left, right, top, bottom. For a client area of 300,300,700,600 the outer
    // rectangle becomes 293,267,708,609.
    X().SetFrameExtents(native, XFrame{7, 8, 33, 9});
    EXPECT_TRUE(PumpUntil([&] {
        GetWindowRect(own, &rect);
        return ToX(rect) == (XRect{inner->left - 7, inner->top - 33, inner->right + 8, inner->bottom + 9});
    })) << "a new frame is taken over";
    EXPECT_EQ(RequestsDuring(tick), 0) << "and kept again";
}

class DesktopWithoutWindowManager : public Desktop {
protected:
    // With no window manager in the session nothing draws frames or publishes a work area, so the
    // layer has to fall back on the root's children, zero frame metrics and the whole screen.
    XSessionOptions SessionOptions() const override {
        XSessionOptions options;
        options.windowManager = false;
        return options;
    }
};

TEST_F(DesktopWithoutWindowManager, RootChildrenAreListedAndNothingHasAFrame) {
    const uint32_t foreign = X().CreateWindow(XRect{50, 60, 250, 200}, "foreign");
    HWND own = OwnWindow(RECT{300, 300, 700, 600});
    const std::vector<HWND> listed = Enumerate();
    EXPECT_NE(std::find(listed.begin(), listed.end(), reinterpret_cast<HWND>(static_cast<uintptr_t>(foreign))),
              listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), own), listed.end());
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 0);
    RECT rect{};
    GetWindowRect(own, &rect);
    EXPECT_EQ(ToX(rect), (XRect{300, 300, 700, 600}));
    EXPECT_TRUE(WaitUntil([&] { return X().ClientRect(NativeIdOf(own)) == XRect{300, 300, 700, 600}; }));
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ(ToX(area), X().Screen());
}

// Stands in for the desktop in tests of the placement arithmetic.
class ScriptedDesktop final : public DesktopBackend {
public:
    BOOL EnumWindows(WNDENUMPROC callback, LPARAM context) override {
        calls.push_back("EnumWindows");
        // The scripted handle 7 is passed on and the callback's own result returned, so this
        // method notes its call directly instead of returning what record() gives.
        return callback(reinterpret_cast<HWND>(7), context);
    }
    BOOL IsWindowVisible(HWND) override { return record("IsWindowVisible"); }
    BOOL GetWindowRect(HWND, RECT* rect) override {
        *rect = RECT{1, 2, 3, 4};
        return record("GetWindowRect");
    }
    BOOL GetWindowPlacement(HWND, WINDOWPLACEMENT* placement) override {
        placement->showCmd = SW_SHOWMAXIMIZED;
        return record("GetWindowPlacement");
    }
    HWND GetActiveWindow() override {
        record("GetActiveWindow");
        return reinterpret_cast<HWND>(9);
    }
    BOOL MoveWindow(HWND, int, int, int, int, BOOL) override { return record("MoveWindow"); }
    BOOL GetWorkArea(RECT* area) override {
        *area = RECT{0, 0, 800, 600};
        return record("GetWorkArea");
    }
    int GetSystemMetrics(int index) override {
        record("GetSystemMetrics");
        // Adding 100 to the index lets a test see that the index itself arrived, not merely that
        // the method was called.
        return index + 100;
    }
    std::vector<MONITORINFO> Monitors() override {
        record("Monitors");
        return {MONITORINFO{sizeof(MONITORINFO), {0, 0, 800, 600}, {0, 0, 800, 560}, 0},
                MONITORINFO{sizeof(MONITORINFO), {800, 0, 1600, 600}, {800, 0, 1600, 560}, MONITORINFOF_PRIMARY}};
    }

    std::vector<std::string> calls;

private:
    // Notes the call and returns TRUE, so that a BOOL method can log and succeed in a single
    // statement.
    BOOL record(const char* name) {
        calls.emplace_back(name);
        return TRUE;
    }
};

TEST(DesktopBackendRouting, EveryDesktopCallGoesToTheInstalledBackend) {
    ScriptedDesktop scripted;
    // The backend is a local object, so it must be uninstalled before the test returns. The checks
    // up to that point are EXPECTs, which carry on after a failure; an ASSERT would leave early
    // and skip the reset.
    SetDesktopBackendForTesting(&scripted);
    HWND seen = nullptr;
    EnumDesktopWindows(
        GetThreadDesktop(GetCurrentThreadId()),
        [](HWND window, LPARAM context) {
            *reinterpret_cast<HWND*>(context) = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, reinterpret_cast<HWND>(7));
    HWND window = reinterpret_cast<HWND>(7);
    EXPECT_TRUE(IsWindowVisible(window));
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right, 3);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    EXPECT_EQ(placement.showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(GetActiveWindow(), reinterpret_cast<HWND>(9));
    EXPECT_TRUE(MoveWindow(window, 0, 0, 10, 10, TRUE));
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rect, 0);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), SM_CXFRAME + 100);
    // Overlaps both scripted monitors by the same 100 by 100 pixels. Their work areas both end at
    // 560, so the check below holds whichever is chosen.
    const RECT across{700, 0, 900, 100};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // Finding the monitor and reading its details each ask the backend for the list, which is why
    // "Monitors" stands twice at the end of the expected calls.
    EXPECT_TRUE(GetMonitorInfoW(MonitorFromRect(&across, MONITOR_DEFAULTTONULL), &monitor));
    EXPECT_EQ(monitor.rcWork.bottom, 560);
    SetDesktopBackendForTesting(nullptr);
    EXPECT_EQ(scripted.calls,
              (std::vector<std::string>{"EnumWindows", "IsWindowVisible", "GetWindowRect", "GetWindowPlacement",
                                        "GetActiveWindow", "MoveWindow", "GetWorkArea", "GetSystemMetrics",
                                        "Monitors", "Monitors"}));
}

}  // namespace
