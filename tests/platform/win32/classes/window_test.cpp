/*
 * Checks Win32-style window calls against the Qt widgets and the X window behind them: creation
 * and destruction, text, buttons, notes laid over other controls, and the behaviour without a
 * display. The tests act through those calls or through real mouse input from xdotool, then look
 * at received or queued messages, at the widget behind a handle, or at pixels captured from the
 * screen. What passes through the X server arrives later than the call that caused it, so such
 * tests wait for a state before they act or compare. The last test needs a process that has no
 * QCoreApplication yet.
 */
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/windows/gdi.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/widget_host.h"
#include "tests/platform/win32/paint_recorder.h"
#include "tests/platform/win32/window_test_fixture.h"
#include "tests/support/wait_until.h"

namespace {

// Left, top, right and bottom, so 400 wide and 300 high.
constexpr RECT kOuter{100, 120, 500, 420};

// Keeps the order of arrival, so front() and back() of the result are the window's own first and
// last messages, whatever its children received in between.
std::vector<UINT> MessagesOf(const std::vector<ReceivedMessage>& received, HWND window) {
    std::vector<UINT> codes;
    for (const ReceivedMessage& message : received) {
        if (message.window == window) codes.push_back(message.message);
    }
    return codes;
}

// The buffer has one unit more than the text for the terminator, and is then cut to the number of
// units copied, which does not count the terminator: "abc" needs 4 and ends as 3.
std::u16string TextOf(HWND window) {
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

class WindowLifecycle : public WindowTest {};

TEST_F(WindowLifecycle, CreateMessageArrivesBeforeCreationReturnsWithTheCreationRecord) {
    // The handler runs inside CreateWindowExW, before its return value exists, so it notes the
    // handle here for comparison afterwards.
    HWND seenDuringCreate = nullptr;
    CREATESTRUCTW seen{};
    // Only the address matters: it goes in as the last argument and must come back as
    // lpCreateParams.
    int parameter = 7;
    SetHandler([&](const ReceivedMessage& message) -> std::optional<LRESULT> {
        if (message.message == WM_CREATE) {
            seenDuringCreate = message.window;
            seen = *reinterpret_cast<const CREATESTRUCTW*>(message.lParam);
        }
        // An empty optional means that the handler gives no answer of its own; a value, such as
        // the -1 in a later test, is the answer to the message.
        return std::nullopt;
    });
    HWND window = CreateWindowExW(0, kTestClass, u"Lumora", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 10, 20, 280, 120, nullptr,
                                  nullptr, nullptr, &parameter);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(seenDuringCreate, window);
    EXPECT_EQ(seen.lpCreateParams, &parameter);
    EXPECT_EQ(std::u16string(seen.lpszName), u"Lumora");
    EXPECT_EQ(seen.x, 10);
    EXPECT_EQ(seen.y, 20);
    EXPECT_EQ(seen.cx, 280);
    EXPECT_EQ(seen.cy, 120);
    EXPECT_EQ(static_cast<DWORD>(seen.style), WS_OVERLAPPEDWINDOW | WS_VSCROLL);
    const std::vector<UINT> codes = MessagesOf(Received(), window);
    ASSERT_FALSE(codes.empty());
    // WM_CREATE has to be the very first message; WM_SIZE may come anywhere after it.
    EXPECT_EQ(codes.front(), WM_CREATE);
    EXPECT_NE(std::find(codes.begin(), codes.end(), WM_SIZE), codes.end()) << "a new window learns its size";
    EXPECT_FALSE(IsWindowVisible(window)) << "no WS_VISIBLE";
    DestroyWindow(window);
}

TEST_F(WindowLifecycle, ControlsMadeDuringCreateLiveInTheClientArea) {
    HWND edit = nullptr;
    HWND button = nullptr;
    // The controls are made while CreateTopLevel is still running, so their parent must be taken
    // from the message; the window variable below has no value yet. The 0 returned at the end lets
    // the creation go on.
    SetHandler([&](const ReceivedMessage& message) -> std::optional<LRESULT> {
        if (message.message != WM_CREATE) return std::nullopt;
        edit = CreateChild(message.window, u"EDIT", WS_CHILD | WS_VISIBLE | ES_READONLY, RECT{0, 0, 100, 20}, 1);
        button = CreateChild(message.window, u"button", WS_CHILD | WS_VISIBLE | BS_FLAT, RECT{100, 0, 200, 20}, 5);
        return 0;
    });
    HWND window = CreateTopLevel(kOuter);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(button, nullptr);
    // The control's widget hangs directly under the window's widget, with no container between
    // them.
    EXPECT_EQ(WidgetOfWindow(edit)->parentWidget(), WidgetOfWindow(window));
    EXPECT_EQ(WidgetOfWindow(button)->parentWidget(), WidgetOfWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(IsWindowVisible(button));
}

TEST_F(WindowLifecycle, CreateAnsweredWithMinusOneFailsTheCreation) {
    SetHandler([](const ReceivedMessage& message) -> std::optional<LRESULT> {
        if (message.message == WM_CREATE) return -1;
        return std::nullopt;
    });
    EXPECT_EQ(CreateTopLevel(kOuter), nullptr);
    // The caller never gets a handle for the failed window, so the whole record is examined and
    // not one window's share. WM_DESTROY must still come last, which gives a program its chance to
    // release what it set up.
    const std::vector<ReceivedMessage>& received = Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().message, WM_DESTROY);
}

TEST_F(WindowLifecycle, UnknownClassOrMissingParentCreatesNothing) {
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    // EDIT is a known class, so this fails only for want of a parent.
    EXPECT_EQ(CreateWindowExW(0, u"EDIT", u"", WS_CHILD, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowLifecycle, DestroySendsDestroyToTheWindowThenItsChildrenAndRetiresEveryHandle) {
    HWND window = CreateTopLevel(kOuter);
    // The child is of the test class too, so that its WM_DESTROY is recorded along with the
    // parent's.
    HWND edit = CreateChild(window, kTestClass, WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 20}, 1);
    ASSERT_NE(edit, nullptr);
    ClearReceived();
    ASSERT_TRUE(DestroyWindow(window));
    std::vector<HWND> destroyed;
    for (const ReceivedMessage& message : Received()) {
        if (message.message == WM_DESTROY) destroyed.push_back(message.window);
    }
    EXPECT_EQ(destroyed, (std::vector<HWND>{window, edit}));
    // From here on both handles are retired. Each call must refuse them with its own failure
    // value: FALSE, null, or 0 from SendMessageW.
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(PostMessageW(edit, WM_USER, 0, 0));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(WidgetOfWindow(window), nullptr);
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 0);
}

TEST_F(WindowLifecycle, DefaultHandlingOfCloseDestroysTheWindow) {
    HWND window = CreateTopLevel(kOuter);
    // Calls the default procedure directly, so the answer does not depend on the test's handler.
    EXPECT_EQ(DefWindowProcW(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(MessagesOf(Received(), window).back(), static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(WidgetOfWindow(window), nullptr);
}

TEST_F(WindowLifecycle, WindowManagerCloseArrivesAsPostedCloseRequest) {
    HWND window = CreateTopLevel(kOuter);
    const uint32_t native = NativeIdOf(window);
    // The window appears on the X server some time after its creation; the close request is sent
    // once it is viewable.
    ASSERT_TRUE(WaitUntil([&] { return X().IsViewable(native); }));
    X().RequestClose(native);
    // Collecting stops at the WM_CLOSE, which is then the last entry, or gives up after five
    // seconds; hence the check for an empty list before back().
    const std::vector<MSG> messages =
        CollectMessages([](const MSG& m) { return m.message == WM_CLOSE; }, std::chrono::seconds(5));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().message, WM_CLOSE);
    EXPECT_EQ(messages.back().hwnd, window);
    EXPECT_NE(WidgetOfWindow(window), nullptr) << "closing is the program's decision";
}

class WindowText : public WindowTest {};

TEST_F(WindowText, CaptionGoesToTheWindowManager) {
    HWND window = CreateTopLevel(kOuter);
    ASSERT_TRUE(SetWindowTextW(window, u"caf\u00E9 \uFF1E.wav"));
    EXPECT_EQ(TextOf(window), u"caf\u00E9 \uFF1E.wav");
    const uint32_t native = NativeIdOf(window);
    // The caption is stored as UTF-8: U+00E9 becomes C3 A9 and U+FF1E becomes EF BC 9E. It is
    // polled because it may reach the server after SetWindowTextW has returned.
    EXPECT_TRUE(PumpUntil([&] { return X().Caption(native) == "caf\xC3\xA9 \xEF\xBC\x9E.wav"; }))
        << X().Caption(native);
}

TEST_F(WindowText, ReadingCopiesAtMostTheCapacityAndTerminates) {
    HWND window = CreateTopLevel(kOuter);
    SetWindowTextW(window, u"abcdef");
    // Filled with a visible letter so that a missing terminator would show. A capacity of 4 leaves
    // room for three characters and the terminator.
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(GetWindowTextW(window, buffer, 4), 3);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(GetWindowTextW(window, buffer, 0), 0);
    EXPECT_EQ(GetWindowTextLengthW(window), 6);
    EXPECT_EQ(GetWindowTextLengthW(nullptr), 0);
    EXPECT_FALSE(SetWindowTextW(nullptr, u"x"));
}

TEST_F(WindowText, SingleLineEditsAlignAsTheirStyleSays) {
    HWND window = CreateTopLevel(kOuter);
    struct Case {
        DWORD style;
        Qt::Alignment horizontal;
    };
    for (const Case& c : {Case{0, Qt::AlignLeft}, Case{ES_CENTER, Qt::AlignHCenter}, Case{ES_RIGHT, Qt::AlignRight}}) {
        HWND edit = CreateChild(window, u"EDIT", WS_CHILD | WS_VISIBLE | ES_READONLY | c.style, RECT{0, 0, 90, 16}, 2);
        SetWindowTextW(edit, u"0:01:02");
        auto* line = qobject_cast<QLineEdit*>(WidgetOfWindow(edit));
        ASSERT_NE(line, nullptr);
        // The mask drops the vertical part of the alignment, which the edit styles say nothing
        // about.
        EXPECT_EQ(line->alignment() & Qt::AlignHorizontal_Mask, c.horizontal);
        EXPECT_TRUE(line->isReadOnly());
        EXPECT_EQ(line->text(), QStringLiteral("0:01:02"));
    }
}

TEST_F(WindowText, ASingleLineEditGivenItsTextAgainIsNotDrawnAgain) {
    HWND window = CreateTopLevel(kOuter);
    HWND edit = CreateChild(window, u"EDIT", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_CENTER, RECT{0, 0, 90, 16}, 2);
    SetWindowTextW(edit, u"00:05.2");
    QWidget* line = WidgetOfWindow(edit);
    const PaintRecorder shown(line);
    // The first drawing must be over, and PaintDue must clear what is still waiting, or a late
    // paint would be counted against the repeated text below.
    ASSERT_TRUE(PumpUntil([&] { return !shown.Painted().isEmpty(); }));
    PaintDue();
    const PaintRecorder same(line);
    SetWindowTextW(edit, u"00:05.2");
    PaintDue();
    EXPECT_TRUE(same.Painted().isEmpty());
    // The counter-check: a changed text does paint, so the empty record above was not just a
    // recorder that sees nothing. Each step has its own recorder to keep earlier paints out.
    const PaintRecorder next(line);
    SetWindowTextW(edit, u"00:05.3");
    PaintDue();
    EXPECT_FALSE(next.Painted().isEmpty());
}

TEST_F(WindowText, MultiLineEditBreaksLinesAtCarriageReturnLineFeed) {
    HWND window = CreateTopLevel(kOuter);
    HWND info = CreateChild(window, u"EDIT", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                            RECT{0, 0, 300, 40}, 1);
    const std::u16string text = u"Title:Quiet clip\r\nAuthor:\r\nFilePath:/tmp/a b.wav";
    SetWindowTextW(info, text.c_str());
    auto* area = qobject_cast<QPlainTextEdit*>(WidgetOfWindow(info));
    ASSERT_NE(area, nullptr);
    // One block for each line, so a CR LF pair must count as a single break.
    EXPECT_EQ(area->document()->blockCount(), 3);
    // Qt joins the blocks with a plain LF, so the CR LF text that TextOf expects cannot be read
    // back from the widget.
    EXPECT_EQ(area->toPlainText(), QStringLiteral("Title:Quiet clip\nAuthor:\nFilePath:/tmp/a b.wav"));
    EXPECT_EQ(TextOf(info), text) << "the window keeps the text as it was given";
    EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

class ButtonControlTest : public WindowTest {};

TEST_F(ButtonControlTest, ClickPostsCommandToTheParentWithTheButtonsHandle) {
    HWND window = CreateTopLevel(kOuter);
    HWND button = CreateChild(window, u"BUTTON", WS_CHILD | WS_VISIBLE | BS_FLAT, RECT{20, 30, 120, 60}, 5);
    SetWindowTextW(button, u"\uFF1E");
    ASSERT_TRUE(PumpUntil([&] { return X().IsViewable(NativeIdOf(window)); }));
    // The window manager may still be placing the window, and the click below aims at screen
    // coordinates, so things get a moment to settle before the rectangle is read.
    PumpFor(std::chrono::milliseconds(100));
    RECT rect{};
    GetWindowRect(button, &rect);
    // The button is 100 by 30, so this offset is its centre.
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(rect.left + 50), std::to_string(rect.top + 15), "click", "1"}));
    const std::vector<MSG> messages =
        CollectMessages([](const MSG& m) { return m.message == WM_COMMAND; }, std::chrono::seconds(5));
    ASSERT_FALSE(messages.empty());
    const MSG& command = messages.back();
    ASSERT_EQ(command.message, WM_COMMAND);
    // The message is addressed to the parent. The control is named twice: by the id given at
    // creation, in wParam's low word, and by its handle in lParam.
    EXPECT_EQ(command.hwnd, window);
    EXPECT_EQ(LOWORD(command.wParam), 5);
    EXPECT_EQ(HIWORD(command.wParam), 0) << "BN_CLICKED";
    EXPECT_EQ(reinterpret_cast<HWND>(command.lParam), button);
}

// A right click on the button means something else to the program (the player mutes), so it
// must not give the button the keyboard focus, from which Space would click it.
TEST_F(ButtonControlTest, RightClickLeavesTheFocusWhereItWasAndALeftClickTakesIt) {
    HWND window = CreateTopLevel(kOuter);
    // Made first, as in the player, so that it holds the window's focus at the start.
    CreateChild(window, u"EDIT", WS_CHILD | WS_VISIBLE | ES_READONLY, RECT{20, 80, 220, 100}, 1);
    HWND button = CreateChild(window, u"BUTTON", WS_CHILD | WS_VISIBLE | BS_FLAT, RECT{20, 30, 120, 60}, 5);
    ASSERT_TRUE(PumpUntil([&] { return X().IsViewable(NativeIdOf(window)); }));
    PumpFor(std::chrono::milliseconds(100));
    QWidget* widget = WidgetOfWindow(button);
    // Asks the window which child holds its focus; unlike hasFocus(), this does not depend on the
    // window being the active one.
    const auto focused = [&] { return widget->window()->focusWidget() == widget; };
    ASSERT_FALSE(focused());
    RECT rect{};
    GetWindowRect(button, &rect);
    const std::string x = std::to_string(rect.left + 50);
    const std::string y = std::to_string(rect.top + 15);
    ASSERT_TRUE(Xdotool({"mousemove", x, y, "click", "3"}));
    // Waiting for the button-up message shows that the click has been handled. Without it the
    // focus check could pass simply because the click had not arrived.
    ASSERT_FALSE(CollectMessages([](const MSG& m) { return m.message == WM_RBUTTONUP; }, std::chrono::seconds(5)).empty());
    EXPECT_FALSE(focused()) << "the right button gave the button the focus";
    // The pointer is still over the button, so it need not be moved again.
    ASSERT_TRUE(Xdotool({"click", "1"}));
    ASSERT_FALSE(CollectMessages([](const MSG& m) { return m.message == WM_COMMAND; }, std::chrono::seconds(5)).empty());
    EXPECT_TRUE(focused()) << "a left click focuses the button, as before";
}

TEST_F(ButtonControlTest, NewFontShowsAtOnceAfterInvalidateAndUpdate) {
    HWND window = CreateTopLevel(kOuter);
    HWND button = CreateChild(window, u"BUTTON", WS_CHILD | WS_VISIBLE | BS_FLAT, RECT{20, 30, 120, 70}, 5);
    SetWindowTextW(button, u"\u2225");
    HFONT large = CreateFontW(36, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"");
    HFONT small = CreateFontW(12, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"");
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(large), 0);
    ASSERT_TRUE(PumpUntil([&] { return X().IsViewable(NativeIdOf(window)); }));
    PumpFor(std::chrono::milliseconds(200));
    RECT rect{};
    GetWindowRect(button, &rect);
    const XRect area{rect.left, rect.top, rect.right, rect.bottom};
    // Taken with the large font already drawn; the comparison below relies on that.
    const std::vector<uint32_t> before = X().CapturePixels(area);
    // The 0 in lParam asks for no redraw with the font change, so the two calls after it have to
    // bring the new glyph to the screen.
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(small), 0);
    InvalidateRect(button, nullptr, TRUE);
    UpdateWindow(button);
    EXPECT_NE(X().CapturePixels(area), before) << "the smaller glyph is on screen without running the event loop";
    DeleteObject(large);
    DeleteObject(small);
}

// A note over a button, as the player lays its on-screen display over the video: raised above
// the button made after it, it draws its lines on a dark box at its top-left and nothing
// beside them, and a click on it reaches the button beneath.
class StaticControlTest : public WindowTest {};

// True when the three colour channels average less than 80: 0x404040 sums to 192 and is dark,
// 0x606060 sums to 288 and is not.
bool Dark(uint32_t pixel) { return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 3 * 80; }

TEST_F(StaticControlTest, ANoteDrawsItsLinesOnABoxAboveItsSiblingsAndClicksGoThrough) {
    HWND window = CreateTopLevel(kOuter);
    // Created hidden and before the button, which covers the same rectangle, so the note can end
    // up on top only by being raised.
    HWND note = CreateChild(window, u"STATIC", WS_CHILD | SS_LEFT, RECT{20, 30, 300, 130}, 6);
    HWND button = CreateChild(window, u"BUTTON", WS_CHILD | WS_VISIBLE | BS_FLAT, RECT{20, 30, 300, 130}, 5);
    ASSERT_TRUE(PumpUntil([&] { return X().IsViewable(NativeIdOf(window)); }));
    PumpFor(std::chrono::milliseconds(100));
    RECT rect{};
    GetWindowRect(button, &rect);
    const XRect area{rect.left, rect.top, rect.right, rect.bottom};
    const auto pixelAt = [&](int x, int y) { return X().CapturePixels(XRect{area.left + x, area.top + y, area.left + x + 1, area.top + y + 1}).at(0); };
    // A point near the far corner of the 280 by 100 area, well away from the note's short lines.
    // It serves as the reference for an untouched button, and must not be dark or the box could
    // not be told from the button.
    const uint32_t face = pixelAt(270, 90);
    ASSERT_FALSE(Dark(face));
    EXPECT_TRUE(OverlayWidgetsOf(window) == std::vector<QWidget*>{WidgetOfWindow(note)}) << "only the note lies over the others";

    SetWindowTextW(note, u"Volume −6 dB\nMuted");
    // ShowWindow returns whether the window was visible before the call, not whether the call
    // worked; the hiding further down therefore returns TRUE.
    EXPECT_EQ(ShowWindow(note, SW_SHOWNA), FALSE) << "it was hidden";
    // The zeros for position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; the call
    // only raises and shows.
    EXPECT_EQ(SetWindowPos(note, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW), TRUE);
    const int lineHeight = QFontMetrics(WidgetOfWindow(note)->font()).lineSpacing();
    // The second point is in the middle of the second line: with a line height of 16 it is at y =
    // 24, between 16 and 32.
    EXPECT_TRUE(PumpUntil([&] { return Dark(pixelAt(2, 2)) && Dark(pixelAt(2, lineHeight * 3 / 2)); })) << "a box for both lines";
    EXPECT_EQ(pixelAt(270, 90), face) << "nothing beside the text";
    EXPECT_EQ(WidgetOfWindow(note)->focusPolicy(), Qt::NoFocus);

    // Four pixels in from the corner is on the note's dark box, so the click lands where the note
    // is really drawn.
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(area.left + 4), std::to_string(area.top + 4), "click", "1"}));
    const std::vector<MSG> messages =
        CollectMessages([](const MSG& m) { return m.message == WM_COMMAND; }, std::chrono::seconds(5));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(reinterpret_cast<HWND>(messages.back().lParam), button) << "the click went through the note";

    EXPECT_EQ(ShowWindow(note, SW_HIDE), TRUE);
    EXPECT_TRUE(PumpUntil([&] { return !Dark(pixelAt(2, 2)); })) << "hidden, the button shows again";
}

TEST_F(StaticControlTest, SetWindowPosPlacesRaisesShowsAndHidesChildWindowsOnly) {
    HWND window = CreateTopLevel(kOuter);
    HWND note = CreateChild(window, u"STATIC", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 30}, 6);
    HWND edit = CreateChild(window, u"EDIT", WS_CHILD | WS_VISIBLE | ES_READONLY, RECT{10, 10, 60, 30}, 1);
    QWidget* noteWidget = WidgetOfWindow(note);
    // Top-level windows and null handles are refused, and ShowWindow below likewise leaves a
    // top-level window as it is.
    EXPECT_EQ(SetWindowPos(window, HWND_TOP, 0, 0, 10, 10, SWP_NOACTIVATE), FALSE) << "not for a top-level window";
    EXPECT_EQ(SetWindowPos(nullptr, HWND_TOP, 0, 0, 10, 10, 0), FALSE);
    EXPECT_EQ(ShowWindow(window, SW_HIDE), FALSE);
    EXPECT_TRUE(IsWindowVisible(window)) << "left alone";

    // The rectangle at creation had edges 10, 10, 60, 30, so the size is 50 by 20. SWP_NOSIZE
    // keeps it and ignores the two zeros.
    ASSERT_EQ(SetWindowPos(note, HWND_TOP, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER), TRUE);
    EXPECT_EQ(noteWidget->geometry(), QRect(30, 40, 50, 20));
    ASSERT_EQ(SetWindowPos(note, HWND_TOP, 0, 0, 70, 25, SWP_NOMOVE | SWP_NOZORDER), TRUE);
    EXPECT_EQ(noteWidget->geometry(), QRect(30, 40, 70, 25));
    // Qt stacks siblings in the order of children(), the last on top, and raising a widget moves
    // it to the end of that list.
    EXPECT_NE(noteWidget->parentWidget()->children().last(), noteWidget) << "not raised with SWP_NOZORDER";
    // Without SWP_NOZORDER the same HWND_TOP now takes effect.
    ASSERT_EQ(SetWindowPos(note, HWND_TOP, 10, 10, 50, 20, SWP_NOACTIVATE), TRUE);
    EXPECT_EQ(noteWidget->parentWidget()->children().last(), noteWidget) << "above the edit made after it";
    // Hiding must leave the geometry alone and must not touch the edit beside it.
    ASSERT_EQ(SetWindowPos(note, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW), TRUE);
    EXPECT_TRUE(noteWidget->isHidden());
    EXPECT_EQ(noteWidget->geometry(), QRect(10, 10, 50, 20));
    EXPECT_TRUE(WidgetOfWindow(edit)->isVisible());
}

}  // namespace

namespace {

TEST(WithoutDisplay, WindowCallsFailAndTheMessageLoopEnds) {
    // An application object made earlier in the process has already chosen its window system, and
    // removing DISPLAY would no longer make a difference.
    if (QCoreApplication::instance() != nullptr) GTEST_SKIP() << "this process already has a window system";
    unsetenv("DISPLAY");
    EXPECT_EQ(
        CreateWindowExW(0, u"BUTTON", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(CreateFontW(12, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u""),
              nullptr);
    LOGFONTW font{};
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0));
    RECT area{};
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    MSG message{};
    // The call must come back with WM_QUIT and FALSE, so that an ordinary message loop ends where
    // it would otherwise wait for messages that cannot come.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, WM_QUIT);
    // The failed calls must not leave an application object behind.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
