/*
 * Checks which window receives the messages that real pointer and key input produces, and what
 * those messages carry. SetUp makes a top-level window with one button and finds where the client
 * area starts on the screen. The tests join xdotool commands with MoveTo and Then, pass them to
 * Input, which runs them and collects the messages that follow, and pick one out with Find.
 * Absence is tested by collecting for a set time.
 */
#include <QWidget>
#include <optional>
#include <tuple>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/windows/key_state.h"
#include "platform/win32/windows/widget_host.h"
#include "tests/platform/win32/window_test_fixture.h"

namespace {

class InputMapping : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before a window is made.
        if (IsSkipped() || HasFatalFailure()) return;
        window = CreateTopLevel(RECT{100, 100, 500, 400});
        // Covers client x 100 to 199 and y 200 to 229, so (110, 210) is the button's own (10, 10),
        // (150, 215) is its middle, and (50, 60) lies outside it.
        button = CreateChild(window, u"BUTTON", WS_CHILD | WS_VISIBLE | BS_FLAT, RECT{100, 200, 200, 230}, 5);
        const uint32_t native = NativeIdOf(window);
        // The window manager maps and frames the window in its own time. The wait also ensures
        // that there is a frame to dereference below.
        ASSERT_TRUE(PumpUntil([&] { return X().IsViewable(native) && X().Frame(native).has_value(); }));
        ASSERT_TRUE(X().Activate(native));
        PumpFor(std::chrono::milliseconds(100));
        RECT outer{};
        GetWindowRect(window, &outer);
        const XFrame frame = *X().Frame(native);
        // The outer rectangle includes the frame, so its widths are added: an outer left of 100
        // with a 4 pixel border puts client x 0 at 104.
        clientOrigin = QPoint(outer.left + frame.left, outer.top + frame.top);
    }

    // The client-area point (x, y) on the screen.
    std::vector<std::string> MoveTo(int x, int y) const {
        return {"mousemove", std::to_string(clientOrigin.x() + x), std::to_string(clientOrigin.y() + y)};
    }

    // Messages after the input, up to the first `until` (or all that come within `wait`).
    std::vector<MSG> Input(std::vector<std::string> commands, UINT until,
                           std::chrono::milliseconds wait = std::chrono::seconds(2)) {
        EXPECT_TRUE(Xdotool(commands));
        return CollectMessages([until](const MSG& m) { return m.message == until; }, wait);
    }

    // `first` is a copy, so the caller's list is unchanged. Joined commands go to one xdotool run,
    // which does them in order.
    static std::vector<std::string> Then(std::vector<std::string> first, std::initializer_list<std::string> more) {
        first.insert(first.end(), more);
        return first;
    }

    static std::optional<MSG> Find(const std::vector<MSG>& messages, UINT code) {
        for (const MSG& message : messages) {
            if (message.message == code) return message;
        }
        return std::nullopt;
    }

    HWND window = nullptr;
    HWND button = nullptr;
    QPoint clientOrigin;
};

TEST_F(InputMapping, RightReleaseOverTheClientAreaGoesToTheWindowInClientCoordinates) {
    const std::vector<MSG> messages = Input(Then(MoveTo(50, 60), {"click", "3"}), WM_RBUTTONUP);
    const std::optional<MSG> release = Find(messages, WM_RBUTTONUP);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->hwnd, window);
    EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(release->lParam)), 50);
    EXPECT_EQ(HIWORD(static_cast<ULONG_PTR>(release->lParam)), 60);
}

TEST_F(InputMapping, RightReleaseOverTheButtonGoesToTheButtonAndDoesNotClickIt) {
    const std::vector<MSG> messages = Input(Then(MoveTo(110, 210), {"click", "3"}), WM_RBUTTONUP);
    const std::optional<MSG> release = Find(messages, WM_RBUTTONUP);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->hwnd, button);
    EXPECT_EQ(LOWORD(static_cast<ULONG_PTR>(release->lParam)), 10);
    EXPECT_EQ(HIWORD(static_cast<ULONG_PTR>(release->lParam)), 10);
    // The first collection stopped at the release, so a WM_COMMAND that follows it is looked for
    // in a further 200 ms.
    EXPECT_FALSE(Find(CollectFor(std::chrono::milliseconds(200)), WM_COMMAND));
}

TEST_F(InputMapping, ReleaseCountsWhereThePointerIsNotWhereThePressWas) {
    // The press is over the button, the move to bare client area happens with the mouse button
    // held, and the release comes last, all in one xdotool run.
    std::vector<std::string> commands = Then(MoveTo(110, 210), {"mousedown", "3", "sleep", "0.05"});
    const std::vector<std::string> away = MoveTo(30, 30);
    commands.insert(commands.end(), away.begin(), away.end());
    commands.insert(commands.end(), {"sleep", "0.05", "mouseup", "3"});
    const std::optional<MSG> release = Find(Input(commands, WM_RBUTTONUP), WM_RBUTTONUP);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->hwnd, window);
}

TEST_F(InputMapping, RightReleaseOverAForeignWidgetInTheClientAreaGoesToTheWindow) {
    // As the video renderer's widget does, a widget of another part of the program.
    auto* video = new QWidget(WidgetOfWindow(window));
    // Covers client (0, 0) to (199, 149), so the click at (20, 20) lands on this widget.
    video->setGeometry(0, 0, 200, 150);
    video->show();
    PumpFor(std::chrono::milliseconds(50));
    const std::optional<MSG> release = Find(Input(Then(MoveTo(20, 20), {"click", "3"}), WM_RBUTTONUP), WM_RBUTTONUP);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->hwnd, window);
    delete video;
}

TEST_F(InputMapping, RightClickOnTheScrollBarIsNoRequest) {
    RECT client{};
    GetClientRect(window, &client);
    // client.right is the first x past the client area, so 5 more lies beside it. An `until` of 0
    // matches neither message looked for, so neither can end the collection early.
    const std::vector<MSG> messages =
        Input(Then(MoveTo(client.right + 5, client.bottom / 2), {"click", "3"}), 0, std::chrono::milliseconds(500));
    EXPECT_FALSE(Find(messages, WM_RBUTTONUP));
    EXPECT_FALSE(Find(messages, WM_VSCROLL));
}

TEST_F(InputMapping, AltEnterAsksTheTopLevelWindowWhereverTheFocusIs) {
    // A click gives the button the focus.
    Input(Then(MoveTo(150, 215), {"click", "1"}), WM_COMMAND);
    for (const char* key : {"alt+Return", "alt+KP_Enter"}) {
        const std::optional<MSG> stroke = Find(Input({"key", key}, WM_SYSKEYDOWN), WM_SYSKEYDOWN);
        ASSERT_TRUE(stroke) << key;
        EXPECT_EQ(stroke->hwnd, window);
        EXPECT_EQ(stroke->wParam, VK_RETURN);
        EXPECT_NE(stroke->lParam & (LPARAM{1} << 29), 0) << "Alt was held";
    }
}

// The focused button never sees the keys (Space would click it); each key message reads the
// Ctrl state it was made with, whenever it is taken.
TEST_F(InputMapping, KeysGoToTheTopLevelWindowWithTheirCtrlStateAndNotToTheFocusedButton) {
    // Waiting for the click's own WM_COMMAND takes it out of the way, so that it is not mistaken
    // below for a click made by Space.
    Input(Then(MoveTo(150, 215), {"click", "1"}), WM_COMMAND);
    const std::vector<MSG> space = Input({"key", "space"}, WM_KEYUP);
    const std::optional<MSG> press = Find(space, WM_KEYDOWN);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->hwnd, window);
    EXPECT_EQ(press->wParam, VK_SPACE);
    EXPECT_EQ(press->lParam & kKeyWasDown, 0);
    EXPECT_FALSE(Find(CollectFor(std::chrono::milliseconds(300)), WM_COMMAND)) << "the button did not click";
    for (const auto& [key, code, control] : {std::tuple{"ctrl+w", 'W', true}, std::tuple{"q", 'Q', false}}) {
        const std::vector<MSG> messages = Input({"key", key}, WM_KEYDOWN);
        ASSERT_FALSE(messages.empty()) << key;
        // The awaited WM_KEYDOWN ends the collection and is therefore the last message.
        // GetKeyState, read next, is negative while a key counts as down.
        EXPECT_EQ(messages.back().wParam, WPARAM(code)) << key;
        EXPECT_EQ(GetKeyState(static_cast<int>(VK_CONTROL)) < 0, control) << key;
        // Takes out what is left of this stroke, so that the next key's collection does not begin
        // with it.
        CollectFor(std::chrono::milliseconds(200));
    }
}

// Only the player's own keys go to the window; the others stay with the focused control,
// where a text selects and copies with them. The player once took every letter whatever Ctrl
// or Shift said, and Shift with the arrows.
TEST_F(InputMapping, KeysThatAreNotThePlayersStayWithTheFocusedControl) {
    Input(Then(MoveTo(150, 215), {"click", "1"}), WM_COMMAND);
    for (const char* key :
         {"ctrl+a", "ctrl+c", "ctrl+Insert", "shift+Right", "shift+Left", "w", "a", "shift+m", "ctrl+m", "shift+i",
          "shift+Up", "shift+Next", "ctrl+Home", "End", "shift+0"}) {
        // A key that gives no message uses its whole 300 ms, so the 15 keys take about 4.5 s.
        EXPECT_FALSE(Find(Input({"key", key}, WM_KEYDOWN, std::chrono::milliseconds(300)), WM_KEYDOWN)) << key;
    }
    // Modifiers decide: m counts alone but not with Ctrl or Shift, and Left counts with Ctrl but
    // not with Shift. The list needs a single pair type, so the letters are written as WPARAM to
    // match the VK_ constants.
    for (const auto& [key, code] : {std::pair{"Right", VK_RIGHT}, std::pair{"ctrl+Left", VK_LEFT}, std::pair{"m", WPARAM{'M'}},
                                    std::pair{"f", WPARAM{'F'}}, std::pair{"i", WPARAM{'I'}}, std::pair{"9", WPARAM{'9'}},
                                    std::pair{"Escape", VK_ESCAPE}, std::pair{"Up", VK_UP}, std::pair{"ctrl+Down", VK_DOWN},
                                    std::pair{"Prior", VK_PRIOR}, std::pair{"Next", VK_NEXT}, std::pair{"Home", VK_HOME}}) {
        const std::optional<MSG> press = Find(Input({"key", key}, WM_KEYDOWN), WM_KEYDOWN);
        ASSERT_TRUE(press) << key;
        EXPECT_EQ(press->wParam, code) << key;
        CollectFor(std::chrono::milliseconds(200));
    }
}

TEST_F(InputMapping, EnterWithoutAltIsNoSystemKey) {
    EXPECT_FALSE(Find(Input({"key", "Return"}, WM_SYSKEYDOWN, std::chrono::milliseconds(500)), WM_SYSKEYDOWN));
}

}  // namespace
