/*
 * Gives window tests a live X desktop, a window class that records its messages, and time-limited
 * ways to run the loop. The first successful set-up in a process starts the session and later ones
 * reuse it. The log, the handler and the list of windows are function-local statics, because a
 * plain window procedure has no fixture object to reach. A message goes into the log, then to the
 * test's handler, and on to the default procedure if that gives no result. Tear-down empties this
 * shared state for the next test.
 */
#include "tests/platform/win32/window_test_fixture.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <thread>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/desktop_backend.h"
#include "platform/win32/windows/gdi.h"
#include "platform/win32/windows/gui_application.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/widget_host.h"
#include "tests/support/child_process.h"

namespace {

// Ends a bounded collection; wParam tells collections apart.
constexpr UINT kCollectionEnd = WM_USER + 0x3FFF;

struct ProcessDesktop {
    std::unique_ptr<XSession> session;
    XSessionOptions options;
};

ProcessDesktop& Desktop() {
    // Lives until the process exits, so the session outlasts the fixture object that started it.
    static ProcessDesktop desktop;
    return desktop;
}

bool SameOptions(const XSessionOptions& a, const XSessionOptions& b) {
    // An option left out of this comparison would let a test run on a desktop that differs in it.
    return a.width == b.width && a.height == b.height && a.windowManager == b.windowManager && a.dpi == b.dpi &&
           a.monitors == b.monitors;
}

std::vector<ReceivedMessage>& Log() {
    static std::vector<ReceivedMessage> log;
    return log;
}

using MessageHandler = std::function<std::optional<LRESULT>(const ReceivedMessage&)>;

MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

std::vector<HWND>& CreatedWindows() {
    static std::vector<HWND> windows;
    return windows;
}

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const ReceivedMessage received{window, message, wParam, lParam};
    // Logged before the handler runs, so the handler finds the message in the log. The handler
    // gets the local copy, since a nested message can make the log grow and move its elements.
    Log().push_back(received);
    if (Handler()) {
        if (const std::optional<LRESULT> result = Handler()(received)) return *result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterTestClass() {
    // A class name can be registered only once, so later set-ups return early. After a failure the
    // flag stays false and the next set-up tries again.
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW record{};
    record.cbSize = sizeof record;
    record.style = CS_HREDRAW | CS_VREDRAW;
    record.lpfnWndProc = RecordingProcedure;
    record.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    record.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    record.lpszClassName = kTestClass;
    registered = RegisterClassExW(&record) != 0;
}

}  // namespace

void WindowTest::SetUp() {
    ProcessDesktop& desktop = Desktop();
    if (!desktop.session) {
        // Kept beside the session so that later tests can be compared with it. A skip below leaves
        // the session null, and the next test then decides afresh with its own options.
        desktop.options = SessionOptions();
        if (!desktop.options.windowManager && XSession::UsesExistingDisplay()) {
            GTEST_SKIP() << "needs a desktop without a window manager, which only Xvfb gives";
        }
        if ((desktop.options.dpi > 0 || !desktop.options.monitors.empty()) && XSession::UsesExistingDisplay()) {
            GTEST_SKIP() << "needs a desktop with its own DPI or monitors, which only Xvfb gives";
        }
        desktop.session = XSession::Start(desktop.options);
        ASSERT_TRUE(desktop.session) << XSession::LastError();
        // Has to come before EnsureApplication, because a Qt application connects to the default
        // display when it is created.
        desktop.session->UseAsDefaultDisplay();
    } else if (!SameOptions(desktop.options, SessionOptions())) {
        GTEST_SKIP() << "needs a desktop of its own: run this case in a process of its own (as CTest does)";
    }
    // The test's own Qt objects (deadline timers) need the application from the start.
    ASSERT_TRUE(EnsureApplication());
    // A non-null client also tells TearDown that there is a desktop to clean.
    client = XClient::Connect(desktop.session->Display());
    ASSERT_TRUE(client) << "cannot connect to " << desktop.session->Display();
    RegisterTestClass();
}

void WindowTest::TearDown() {
    // Without a desktop (a skipped or failed set-up) there is no window system to clean.
    if (!client) return;
    SetDesktopBackendForTesting(nullptr);
    // Dropped before the windows are destroyed: destruction sends more messages, and the handler
    // may refer to locals of the test body that has ended.
    Handler() = nullptr;
    for (HWND window : CreatedWindows()) DestroyWindow(window);
    CreatedWindows().clear();
    // Takes leftover messages off the queue, or the next test in this process would collect them.
    // The log is cleared last because destroying the windows adds to it.
    CollectFor(std::chrono::milliseconds(20));
    Log().clear();
}

const XSession& WindowTest::Session() const { return *Desktop().session; }

HWND WindowTest::CreateTopLevel(const RECT& outer, DWORD style) {
    // Zero stands for the default set, so a caller cannot ask for plain WS_OVERLAPPED, whose value
    // is 0.
    if (style == 0) style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL;
    HWND window = CreateWindowExW(0, kTestClass, u"Test window", style, outer.left, outer.top, outer.right - outer.left,
                                  outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    // Children are not listed here, as they go with their parent.
    if (window != nullptr) CreatedWindows().push_back(window);
    return window;
}

HWND WindowTest::CreateChild(HWND parent, LPCWSTR className, DWORD style, const RECT& area, int id) {
    // For a child window the menu parameter carries the control id; the step through uintptr_t
    // widens the int to pointer size.
    return CreateWindowExW(0, className, u"", style, area.left, area.top, area.right - area.left,
                           area.bottom - area.top, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr,
                           nullptr);
}

const std::vector<ReceivedMessage>& WindowTest::Received() const { return Log(); }

void WindowTest::ClearReceived() { Log().clear(); }

void WindowTest::SetHandler(MessageHandler handler) { Handler() = std::move(handler); }

std::vector<MSG> WindowTest::CollectMessages(std::function<bool(const MSG&)> stop, std::chrono::milliseconds timeout) {
    static WPARAM lastSerial = 0;
    // A collection ended by `stop` may leave its own end message in the queue. The number lets a
    // later one ignore it: collection 3 passes over an end marked 2 and waits for its own.
    const WPARAM serial = ++lastSerial;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Posted to no window, so it lands in this thread's queue and wakes the GetMessageW below even
    // when nothing else arrives.
    QObject::connect(&deadline, &QTimer::timeout, [serial] { PostMessageW(nullptr, kCollectionEnd, serial, 0); });
    deadline.start(static_cast<int>(timeout.count()));
    std::vector<MSG> collected;
    for (;;) {
        MSG message{};
        GetMessageW(&message, nullptr, 0, 0);
        if (message.message == kCollectionEnd) {
            if (message.wParam == serial) break;
            continue;
        }
        collected.push_back(message);
        if (stop(message)) break;
    }
    return collected;
}

std::vector<MSG> WindowTest::CollectFor(std::chrono::milliseconds duration) {
    return CollectMessages([](const MSG&) { return false; }, duration);
}

bool WindowTest::PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Tested after events have run and before the clock is read, so even a zero timeout gives
        // the condition one try.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void WindowTest::PumpFor(std::chrono::milliseconds duration) {
    // The condition never holds, so the pump runs for the whole duration and its false result
    // means nothing.
    PumpUntil([] { return false; }, duration);
}

bool WindowTest::Xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildOptions options;
    // Points xdotool at the session's display, where the test windows are.
    options.environment = {Session().DisplayVariable()};
    return RunCommand(command, options) == 0;
}

uint32_t WindowTest::NativeIdOf(HWND window) {
    QWidget* widget = WidgetOfWindow(window);
    // window() climbs to the top-level widget, so a child's handle gives the X window of its top
    // level. winId() creates the native window if there is none yet; 0 means the handle has no
    // widget.
    return widget != nullptr ? static_cast<uint32_t>(widget->window()->winId()) : 0;
}
