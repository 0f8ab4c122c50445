/*
 * Checks the layer's window geometry against the X server: outer and client rectangles, the
 * WM_SIZE messages that follow a move, system metrics, work area and placement states. Win32 sizes
 * a window by its outer rectangle while X sizes the client area, so the window manager's frame and
 * the layer's scroll bar enter most sums here. A typical test gets a settled window from
 * CreateManaged, clears the recorded messages, acts, reads at once what must be immediate and
 * polls for what the server reports later. Derived fixtures repeat this with two monitors and at
 * high resolution, and a table of cases checks the choice of the primary work area by pure
 * arithmetic.
 */
#include <QApplication>
#include <QFontInfo>
#include <cstdlib>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/x11/x_monitors.h"
#include "tests/platform/win32/window_test_fixture.h"
#include "tests/support/wait_until.h"

namespace {

XRect ToX(const RECT& rect) { return XRect{rect.left, rect.top, rect.right, rect.bottom}; }

// Returns the latest WM_SIZE for the window, since earlier ones may carry sizes that have been
// superseded, or nothing if none was received. The low word of its lParam is the client width, the
// high word the height.
std::optional<ReceivedMessage> LastSize(const std::vector<ReceivedMessage>& received, HWND window) {
    std::optional<ReceivedMessage> last;
    for (const ReceivedMessage& message : received) {
        if (message.window == window && message.message == WM_SIZE) last = message;
    }
    return last;
}

class Geometry : public WindowTest {
protected:
    // A shown window whose frame the window manager has drawn, at a place the layer has
    // learnt from the server (under load the server's notice of the frame comes late).
    HWND CreateManaged(const RECT& outer, DWORD style = 0) {
        HWND window = CreateTopLevel(outer, style);
        const uint32_t native = NativeIdOf(window);
        // If the layer and the server never agree, the expectation fails but the window is still
        // returned, so the calling test runs on and may report further failures.
        EXPECT_TRUE(PumpUntil([&] {
            if (!X().IsViewable(native) || !X().Frame(native).has_value()) return false;
            RECT known{};
            const std::optional<XRect> actual = X().OuterRect(native);
            return GetWindowRect(window, &known) && actual && ToX(known) == *actual;
        }));
        return window;
    }
};

TEST_F(Geometry, WindowRectangleIsTheOuterOneFrameIncluded) {
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    const uint32_t native = NativeIdOf(window);
    EXPECT_TRUE(PumpUntil([&] { return X().OuterRect(native) == (XRect{100, 120, 500, 420}); }));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(ToX(rect), (XRect{100, 120, 500, 420}));
}

TEST_F(Geometry, MoveSendsTheNewClientSizeBeforeReturning) {
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    const uint32_t native = NativeIdOf(window);
    const XFrame frame = *X().Frame(native);
    // Drops the messages left from creation, so that a WM_SIZE found below can only stem from the
    // move.
    ClearReceived();
    ASSERT_TRUE(MoveWindow(window, 200, 150, 360, 260, TRUE));
    // The record is read without pumping messages in between; a size that was merely posted would
    // still be missing here.
    const std::optional<ReceivedMessage> size = LastSize(Received(), window);
    ASSERT_TRUE(size.has_value()) << "WM_SIZE is sent, not posted";
    // The width passed to MoveWindow is the outer one. With side borders of 4 each and a scroll
    // bar of 16, for example, 360 leaves a client width of 336.
    const int clientWidth = 360 - frame.left - frame.right - GetSystemMetrics(SM_CXVSCROLL);
    const int clientHeight = 260 - frame.top - frame.bottom;
    EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(size->lParam)), clientWidth);
    EXPECT_EQ(HIWORD(static_cast<ULONG_PTR>(size->lParam)), clientHeight);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, clientWidth);
    EXPECT_EQ(client.bottom, clientHeight);
    // MoveWindow takes a width and a height, while the rectangle holds edges: 200 + 360 = 560 and
    // 150 + 260 = 410.
    EXPECT_TRUE(PumpUntil([&] { return X().OuterRect(native) == (XRect{200, 150, 560, 410}); }));
}

TEST_F(Geometry, MoveDuringCreatePlacesTheWindowBeforeItIsFirstShown) {
    std::optional<ReceivedMessage> sizeDuringCreate;
    bool creating = false;
    // MoveWindow runs inside WM_CREATE and sends WM_SIZE from there, so this handler is entered
    // again before the move returns. The flag is set just around the move, which keeps sizes sent
    // at other moments of the creation out of the result.
    SetHandler([&](const ReceivedMessage& message) -> std::optional<LRESULT> {
        if (message.message == WM_SIZE && creating) sizeDuringCreate = message;
        if (message.message != WM_CREATE) return std::nullopt;
        creating = true;
        MoveWindow(message.window, 150, 90, 420, 330, TRUE);
        creating = false;
        return 0;
    });
    // The creation size of 280 by 120 differs from the size set in the handler, so the final
    // rectangle shows which of the two won.
    HWND window = CreateWindowExW(0, kTestClass, u"Lumora", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 280, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(sizeDuringCreate.has_value());
    // No frame has been drawn during WM_CREATE, so the expected client size comes from the system
    // metrics instead of the window's real frame.
    const int clientWidth = 420 - 2 * GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXVSCROLL);
    const int clientHeight = 330 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(sizeDuringCreate->lParam)), clientWidth);
    EXPECT_EQ(HIWORD(static_cast<ULONG_PTR>(sizeDuringCreate->lParam)), clientHeight);
    const uint32_t native = NativeIdOf(window);
    EXPECT_TRUE(PumpUntil([&] {
        return X().OuterRect(native) == (XRect{150, 90, 570, 420});
    })) << "shown where it was put, frame included";
    DestroyWindow(window);
}

TEST_F(Geometry, MoveWithoutSizeChangeSendsNoSize) {
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    // On a loaded machine the window manager can tell this window's frame only after the
    // window was first placed with the standard frame; the move below would then rightly
    // change the client size. Placed once more, the client size follows the real frame.
    MoveWindow(window, 100, 120, 400, 300, TRUE);
    ClearReceived();
    // Only the position differs from the call before, so the client size stays the same and no
    // WM_SIZE may follow.
    MoveWindow(window, 300, 200, 400, 300, TRUE);
    EXPECT_FALSE(LastSize(Received(), window).has_value());
    RECT rect{};
    // Read without waiting: the layer must know the new place as soon as MoveWindow returns.
    GetWindowRect(window, &rect);
    EXPECT_EQ(ToX(rect), (XRect{300, 200, 700, 500}));
}

TEST_F(Geometry, FrameMetricsAddUpToTheWindowManagersFrame) {
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    const XFrame frame = *X().Frame(NativeIdOf(window));
    // Win32 has one border width for both sides, so only the sum can be compared. Vertically the
    // caption takes up the rest: a frame of 24 above and 4 below fits a border of 4 and a caption
    // of 20, as 2 * 4 + 20 = 28.
    EXPECT_EQ(2 * GetSystemMetrics(SM_CXFRAME), frame.left + frame.right);
    EXPECT_EQ(2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION), frame.top + frame.bottom);
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
}

TEST_F(Geometry, OuterSizeFromTheMetricsGivesTheWantedClientArea) {
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    const int rows = 3 * 16;
    // The reverse of the sum in the move test: the wanted client size plus scroll bar, borders and
    // caption gives the outer size, and the client rectangle must come back as exactly 280 by 48.
    const int outerWidth = 280 + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME);
    const int outerHeight = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME) + rows;
    MoveWindow(window, 40, 40, outerWidth, outerHeight, TRUE);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 280);
    EXPECT_EQ(client.bottom, rows);
    const uint32_t native = NativeIdOf(window);
    EXPECT_TRUE(PumpUntil([&] { return X().OuterRect(native) == (XRect{40, 40, 40 + outerWidth, 40 + outerHeight}); }));
}

TEST_F(Geometry, MetricsAreKnownBeforeAnyWindowIsShown) {
    // The player sizes its window inside WM_CREATE, before the window is mapped.
    const int captionBefore = GetSystemMetrics(SM_CYCAPTION);
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    const XFrame frame = *X().Frame(NativeIdOf(window));
    // The caption height was read before this window existed, yet it has to fit the frame the
    // window manager drew afterwards.
    EXPECT_EQ(2 * GetSystemMetrics(SM_CYFRAME) + captionBefore, frame.top + frame.bottom);
}

TEST_F(Geometry, ChildRectanglesAreInTheParentsClientCoordinates) {
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    HWND child = CreateChild(window, u"EDIT", WS_CHILD | WS_VISIBLE, RECT{10, 20, 110, 36}, 2);
    // Measured from where the parent's client area really is, which the window manager may
    // still be settling under load.
    const XRect client = *X().ClientRect(NativeIdOf(window));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(child, &rect));
    // The child was placed at 10,20 within its parent, but GetWindowRect answers in screen
    // coordinates, so the origin of the parent's client area is added to each edge.
    EXPECT_EQ(ToX(rect), (XRect{client.left + 10, client.top + 20, client.left + 110, client.top + 36}));
    MoveWindow(child, 0, 0, 50, 16, FALSE);
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect.left, client.left);
    EXPECT_EQ(rect.right - rect.left, 50);
    // Negative sizes are clamped to zero instead of giving a rectangle whose right edge lies left
    // of its left edge.
    MoveWindow(child, 0, 0, -5, -5, FALSE);
    GetClientRect(child, &rect);
    EXPECT_EQ(rect.right, 0) << "a negative size is an empty one";
}

TEST_F(Geometry, ResizeByTheUserSendsSize) {
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    ClearReceived();
    // The resize comes from outside the layer and sets the X window's own size, without the frame.
    // The height therefore arrives as 200 unchanged, while the width still loses the layer's
    // scroll bar.
    ASSERT_TRUE(Xdotool({"windowsize", std::to_string(NativeIdOf(window)), "300", "200"}));
    EXPECT_TRUE(PumpUntil([&] {
        const std::optional<ReceivedMessage> size = LastSize(Received(), window);
        // Waits for the final height rather than for the first WM_SIZE, as a message with another
        // size could come before it.
        return size && HIWORD(static_cast<ULONG_PTR>(size->lParam)) == 200;
    }));
    const std::optional<ReceivedMessage> size = LastSize(Received(), window);
    ASSERT_TRUE(size);
    EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(size->lParam)), 300 - GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(Geometry, DefaultPositionIsLeftToTheWindowManager) {
    // CW_USEDEFAULT is the smallest int, so adding the size to it does not overflow, and the
    // difference of the edges still gives 300 by 200.
    HWND window = CreateTopLevel(RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 300, CW_USEDEFAULT + 200});
    const uint32_t native = NativeIdOf(window);
    ASSERT_TRUE(PumpUntil([&] { return X().IsViewable(native) && X().Frame(native).has_value(); }));
    RECT rect{};
    EXPECT_TRUE(PumpUntil([&] {
        GetWindowRect(window, &rect);
        // The position is not known beforehand, so the test asks only that layer and server agree
        // on it and that the outer size is the one requested.
        return X().OuterRect(native) == ToX(rect);
    }));
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
}

TEST_F(Geometry, WorkAreaIsTheCurrentDesktopsAndScreenSizeTheRoots) {
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(ToX(area), X().WorkArea());
    const XRect screen = X().Screen();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.bottom);
    // Without a place to write the result the call must fail.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST_F(Geometry, IconTitleFontIsTheDesktopFontWithANegativePixelHeight) {
    LOGFONTW font{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0));
    EXPECT_LT(font.lfHeight, 0);
    // In a LOGFONT a negative height means the character height in pixels, so its negation must
    // equal the pixel size Qt resolved for the application font.
    EXPECT_EQ(-font.lfHeight, QFontInfo(QApplication::font()).pixelSize());
    EXPECT_NE(font.lfFaceName[0], 0);
    // A size even one byte short of the structure is refused.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font - 1, &font, 0));
}

TEST_F(Geometry, PlacementReportsMaximisedAndMinimisedStatesWithCurrentFrames) {
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    const uint32_t native = NativeIdOf(window);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWNORMAL);

    X().RequestMaximized(native, true);
    ASSERT_TRUE(PumpUntil([&] { return X().IsMaximized(native); }));
    // The maximised state and the new rectangle reach the layer separately, so knowing the state
    // does not yet mean the rectangle is current.
    EXPECT_TRUE(PumpUntil([&] {
        RECT rect{};
        GetWindowRect(window, &rect);
        return X().OuterRect(native) == ToX(rect);
    })) << "the rectangle follows the maximised frame";
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWMAXIMIZED);

    X().RequestMaximized(native, false);
    // The return from the maximised state is awaited before minimising, so that the two state
    // changes cannot overlap.
    ASSERT_TRUE(PumpUntil([&] { return !X().IsMaximized(native); }));
    X().RequestMinimized(native);
    ASSERT_TRUE(PumpUntil([&] { return X().IsMinimized(native); }));
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWMINIMIZED);

    // The length field must match the structure's size; another value makes the call fail.
    placement.length = 40;
    EXPECT_FALSE(GetWindowPlacement(window, &placement));
}

}  // namespace

namespace {

// Two monitors of different heights, the secondary listed first, beside Xvfb's own monitor
// of the whole screen.
class GeometryOnTwoMonitors : public Geometry {
protected:
    XSessionOptions SessionOptions() const override {
        XSessionOptions options;
        // The screen is as wide as both monitors side by side, 1280 + 1920, and as high as the
        // taller one. The asterisk marks the primary monitor, which starts at x = 1280.
        options.width = 3200;
        options.height = 1080;
        options.monitors = {"Side 1280/339x600/159+0+0", "*Main 1920/508x1080/286+1280+0"};
        return options;
    }
};

// A desktop at 192 dpi whose user also asks Qt to scale by 2.
class GeometryOnHighDpi : public Geometry {
protected:
    XSessionOptions SessionOptions() const override {
        XSessionOptions options;
        options.dpi = 192;
        return options;
    }
    void SetUp() override {
        // Set before the base SetUp, so that the variable is already in the environment for
        // everything started there; the last argument replaces an existing value.
        setenv("QT_SCALE_FACTOR", "2", 1);
        Geometry::SetUp();
    }
};

}  // namespace

TEST_F(GeometryOnTwoMonitors, WorkAreaIsThePrimaryMonitorsPartOfTheWindowManagersWorkArea) {
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    const XRect managers = X().WorkArea();
    // The expected area is the overlap of the window manager's area with the primary monitor at
    // 1280,0,3200,1080. If the manager reports 0,0,3200,1080, the result is the whole of that
    // monitor.
    EXPECT_EQ(ToX(area), (XRect{std::max(managers.left, 1280), std::max(managers.top, 0),
                                std::min(managers.right, 3200), std::min(managers.bottom, 1080)}));
}

TEST_F(GeometryOnHighDpi, RectanglesAndClientSizesAreDevicePixels) {
    HWND window = CreateManaged(RECT{100, 120, 500, 420});
    const uint32_t native = NativeIdOf(window);
    EXPECT_TRUE(PumpUntil([&] { return X().OuterRect(native) == (XRect{100, 120, 500, 420}); }));
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    // The numbers must come back unscaled; in units scaled by 2 the same rectangle would read
    // 50,60,250,210.
    EXPECT_EQ(ToX(rect), (XRect{100, 120, 500, 420}));
    const std::optional<XRect> inner = X().ClientRect(native);
    ASSERT_TRUE(inner);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right + GetSystemMetrics(SM_CXVSCROLL), inner->right - inner->left) << "beside the scroll bar";
    EXPECT_EQ(client.bottom, inner->bottom - inner->top);
}

namespace {

// An empty managerArea means that the window manager gives no work area; an empty workArea means
// that no primary monitor is expected at all.
struct MonitorCase {
    const char* name;
    std::vector<XMonitor> monitors;
    std::optional<RECT> managerArea;
    std::optional<RECT> workArea;
};

// googletest finds this function by its name and uses it to show a failing case by name instead of
// as raw bytes.
void PrintTo(const MonitorCase& c, std::ostream* out) { *out << c.name; }

// Where both areas exist, the result is their overlap: monitor 0,0,1920,1080 and manager's area
// 0,30,3200,1040 give 0,30,1920,1040. In the last case the two merely touch at x = 1920, and as
// right edges are exclusive they share no pixel, so the whole monitor is taken.
const MonitorCase kMonitorCases[] = {
    {"NoMonitorsGiveNone", {}, RECT{0, 0, 800, 600}, std::nullopt},
    {"ThePrimaryWhereverListed", {{{0, 0, 1280, 600}, false}, {{1280, 0, 3200, 1080}, true}}, RECT{0, 0, 3200, 1080},
     RECT{1280, 0, 3200, 1080}},
    {"TheFirstWhenNoneIsPrimary", {{{0, 0, 1280, 600}, false}, {{1280, 0, 3200, 1080}, false}},
     RECT{0, 0, 3200, 1080}, RECT{0, 0, 1280, 600}},
    {"ThePanelsOfTheManagersAreaAreLeftOut", {{{0, 0, 1920, 1080}, true}}, RECT{0, 30, 3200, 1040},
     RECT{0, 30, 1920, 1040}},
    {"TheWholeMonitorWithoutAManagersArea", {{{0, 0, 1920, 1080}, true}}, std::nullopt, RECT{0, 0, 1920, 1080}},
    {"TheWholeMonitorWhenTheyDoNotMeet", {{{0, 0, 1920, 1080}, true}}, RECT{1920, 0, 3200, 1080},
     RECT{0, 0, 1920, 1080}},
};

class PrimaryWorkArea : public ::testing::TestWithParam<MonitorCase> {};

}  // namespace

TEST_P(PrimaryWorkArea, IsThePrimaryMonitorInsideTheWindowManagersArea) {
    const MonitorCase& c = GetParam();
    const std::optional<size_t> primary = PrimaryMonitorIndex(c.monitors);
    // Whether a monitor is found must agree with the case before either optional is dereferenced;
    // the case without monitors ends at the return below.
    ASSERT_EQ(primary.has_value(), c.workArea.has_value());
    if (!primary) return;
    EXPECT_EQ(ToX(WorkAreaOnMonitor(c.monitors[*primary].rect, c.managerArea)), ToX(*c.workArea));
}

// The case names become part of the test names, so they have to be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Choice, PrimaryWorkArea, ::testing::ValuesIn(kMonitorCases),
                         [](const ::testing::TestParamInfo<MonitorCase>& info) { return std::string(info.param.name); });
