/*
 * Implements the window calls on top of WindowTable, which maps handles to window objects.
 * CreateWindowExW builds the object for a class, enters it in the table and the message queue and
 * sends WM_CREATE; DestroyWindow sends WM_DESTROY and takes the entries out again. The calls that
 * change or read a window look its handle up first and report failure for an unknown one. A
 * handler run by SendMessageW may destroy windows, so an object pointer must be looked up again
 * after sending.
 */
#include "platform/win32/classes/window.h"

#include <QRect>
#include <memory>
#include <vector>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/detail/window_class_registry.h"
#include "platform/win32/controls/button_control.h"
#include "platform/win32/controls/edit_control.h"
#include "platform/win32/controls/static_control.h"
#include "platform/win32/desktop/desktop_routing.h"
#include "platform/win32/desktop/frame_window.h"
#include "platform/win32/queue/message_queue.h"
#include "platform/win32/queue/window_timers.h"
#include "platform/win32/windows/gui_application.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/window_table.h"

namespace {

// The size of a top-level window created with CW_USEDEFAULT as its width.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

std::unique_ptr<WindowObject> MakeTopLevel(const WindowClass& windowClass, HWND handle, DWORD style, int x, int y,
                                           int width, int height) {
    auto frame = std::make_unique<FrameWindow>(handle, windowClass.procedure, style, windowClass.icon,
                                               windowClass.cursor, windowClass.background);
    // The width alone decides: with CW_USEDEFAULT there, the height passed in is ignored as well
    // and the window is 640 by 480.
    if (width == CW_USEDEFAULT) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    // In the same way x decides for y, and only the size is set.
    if (x == CW_USEDEFAULT) {
        frame->PlaceSizeOnly(width, height);
    } else {
        frame->Place(x, y, width, height);
    }
    return frame;
}

// Children have no default place or size, so CW_USEDEFAULT becomes 0 before it can reach the
// geometry as a huge negative number.
int ChildCoordinate(int value) { return value == CW_USEDEFAULT ? 0 : value; }

std::unique_ptr<WindowObject> MakeControl(const WindowClass& windowClass, HWND handle, DWORD style, HWND parent,
                                          UINT_PTR controlId, QWidget* parentClient) {
    switch (windowClass.kind) {
    case WindowClass::Kind::Edit:
        return std::make_unique<EditControl>(handle, windowClass.procedure, style, parent, controlId, parentClient);
    case WindowClass::Kind::Button:
        return std::make_unique<ButtonControl>(handle, windowClass.procedure, style, parent, controlId, parentClient);
    case WindowClass::Kind::Static:
        return std::make_unique<StaticControl>(handle, windowClass.procedure, style, parent, controlId, parentClient);
    // Classes the program registered get the plain window object below, the only kind here that is
    // given the class's background.
    case WindowClass::Kind::Registered:
        break;
    }
    return std::make_unique<WindowObject>(handle, windowClass.procedure, style, parent, controlId, parentClient,
                                          windowClass.background);
}

// A child at (x, y) of its parent's client area; `menu` is its control id.
std::unique_ptr<WindowObject> MakeChild(const WindowClass& windowClass, HWND handle, DWORD style, HWND parent,
                                        HMENU menu, QWidget* parentClient, int x, int y, int width, int height) {
    std::unique_ptr<WindowObject> child =
        MakeControl(windowClass, handle, style, parent, reinterpret_cast<UINT_PTR>(menu), parentClient);
    child->Place(ChildCoordinate(x), ChildCoordinate(y), ChildCoordinate(width), ChildCoordinate(height));
    return child;
}

// The window and all its descendants, every parent before its children.
void CollectFamily(HWND window, std::vector<HWND>* family) {
    // For a window A with children B and C, where B has a child D, the list is A, B, D, C if the
    // table gives B before C.
    family->push_back(window);
    for (HWND child : WindowTable::Instance().ChildrenOf(window)) CollectFamily(child, family);
}

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    return windowClass != nullptr ? WindowClassRegistry::Instance().Register(*windowClass) : 0;
}

// Returns null for an unknown class, when the application can't start, for a child whose parent is
// not in the table, and when the window does not survive WM_CREATE. These checks, save the last,
// come before a handle is taken, so a refusal leaves nothing to undo.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR caption, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    const WindowClass* windowClass = WindowClassRegistry::Instance().Find(className);
    if (windowClass == nullptr || !EnsureApplication()) return nullptr;
    WindowTable& table = WindowTable::Instance();
    // WS_CHILD decides how the other arguments are read: for a child `menu` is the control id and
    // `parent` must exist; a top-level window is built without either, and both only reach its
    // creation handler.
    const bool child = (style & WS_CHILD) != 0;
    WindowObject* parentWindow = table.Find(parent);
    if (child && parentWindow == nullptr) return nullptr;
    const HWND handle = table.NewHandle();
    std::unique_ptr<WindowObject> made =
        child ? MakeChild(*windowClass, handle, style, parent, menu, parentWindow->ClientWidget(), x, y, width, height)
              : MakeTopLevel(*windowClass, handle, style, x, y, width, height);
    // Set on the object before WM_CREATE, so the creation handler already finds the caption.
    made->SetText(caption != nullptr ? caption : u"");
    made->EnableSizeReports();
    // The table owns the object from here on and `made` is empty. The handle must be in the table
    // and the queue before WM_CREATE goes out, because a handler that creates children names this
    // window as their parent.
    table.Add(std::move(made));
    MessageQueue::Instance().Register(handle);

    // The structure takes height before width and y before x. It lives on this stack frame, so a
    // handler must not keep the pointer from lParam.
    CREATESTRUCTW creation{parameter, instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                           caption,   className, exStyle};
    // With -1 the handler refuses the window. If it has also destroyed it, this DestroyWindow
    // finds nothing and returns FALSE.
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&creation)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The creation handler may have destroyed the window itself.
    WindowObject* window = table.Find(handle);
    if (window == nullptr) return nullptr;
    // Reported after WM_CREATE, so that what the creation handler has set up is there when the
    // size arrives.
    window->ReportClientSize();
    if ((style & WS_VISIBLE) != 0) {
        window->Show();
    } else {
        window->Hide();
    }
    return handle;
}

// Works in passes over the whole family: mark, hide, notify, remove. With the family A, B, D, C,
// WM_DESTROY goes out in that order, parents first, and removal runs C, D, B, A. Every handle is
// therefore still valid while the handlers run.
BOOL DestroyWindow(HWND window) {
    WindowTable& table = WindowTable::Instance();
    WindowObject* target = table.Find(window);
    // A handler that calls DestroyWindow again for a window already going gets FALSE, which
    // prevents a second round of messages and removals.
    if (target == nullptr || target->IsDestroying()) return FALSE;
    std::vector<HWND> family;
    CollectFamily(window, &family);
    // All are marked before the first message is sent; otherwise a parent's WM_DESTROY handler
    // could destroy a child that the later passes still count on.
    for (HWND member : family) table.Find(member)->MarkDestroying();
    target->Hide();
    for (HWND member : family) SendMessageW(member, WM_DESTROY, 0, 0);
    // Children go before the parent in whose client widget they were made. Timers and the queue
    // entry end before the object does, so neither outlasts the window.
    for (auto it = family.rbegin(); it != family.rend(); ++it) {
        WindowTimers::Instance().KillAll(*it);
        MessageQueue::Instance().Unregister(*it);
        table.Remove(*it);
    }
    return TRUE;
}

// What a window procedure falls back on: WM_CLOSE destroys the window, WM_SETTEXT stores the text,
// with null as empty, and other messages return 0. A procedure that keeps WM_CLOSE to itself thus
// keeps its window open.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETTEXT: {
        WindowObject* target = WindowTable::Instance().Find(window);
        if (target == nullptr) return FALSE;
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        target->SetText(text != nullptr ? text : u"");
        return TRUE;
    }
    default:
        return 0;
    }
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (WindowTable::Instance().Find(window) == nullptr) return FALSE;
    // The text goes by way of the window's own procedure, which may act on it or refuse it; its
    // answer becomes the result.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int capacity) {
    WindowObject* target = WindowTable::Instance().Find(window);
    if (target == nullptr || text == nullptr || capacity <= 0) return 0;
    const std::u16string& own = target->Text();
    // The capacity includes the closing zero: "Player" with a capacity of 4 gives "Pla", the zero
    // and a result of 3.
    const int copied = static_cast<int>(std::min<size_t>(own.size(), static_cast<size_t>(capacity - 1)));
    std::copy(own.begin(), own.begin() + copied, text);
    text[copied] = 0;
    return copied;
}

// Counts UTF-16 units without the closing zero, so a buffer for GetWindowTextW needs one more.
int GetWindowTextLengthW(HWND window) {
    WindowObject* target = WindowTable::Instance().Find(window);
    return target != nullptr ? static_cast<int>(target->Text().size()) : 0;
}

BOOL IsWindowVisible(HWND window) { return ActiveDesktop().IsWindowVisible(window); }

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    WindowObject* target = WindowTable::Instance().Find(window);
    // Only children can be placed this way; a top-level window gets FALSE and stays as it is.
    if (target == nullptr || target->Parent() == nullptr) return FALSE;
    QWidget* widget = target->Widget();
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        const QRect now = widget->geometry();
        // The half that is not to change is filled in from the present geometry, so one Move
        // serves moving, sizing or both.
        if ((flags & SWP_NOMOVE) != 0) {
            x = now.x();
            y = now.y();
        }
        if ((flags & SWP_NOSIZE) != 0) {
            width = now.width();
            height = now.height();
        }
        target->Move(x, y, width, height);
    }
    // HWND_TOP is the one order that is carried out; any other `insertAfter` leaves the stacking
    // alone.
    if ((flags & SWP_NOZORDER) == 0 && insertAfter == HWND_TOP) widget->raise();
    if ((flags & SWP_SHOWWINDOW) != 0) target->Show();
    if ((flags & SWP_HIDEWINDOW) != 0) target->Hide();
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    WindowObject* target = WindowTable::Instance().Find(window);
    if (target == nullptr || target->Parent() == nullptr) return FALSE;
    // The result is the state before the command. isHidden looks at the widget itself, so a shown
    // child inside a hidden parent still counts as visible.
    const BOOL wasVisible = target->Widget()->isHidden() ? FALSE : TRUE;
    // SW_HIDE and SW_SHOWNA are the commands that act; others only report the state.
    if (command == static_cast<int>(SW_HIDE)) target->Hide();
    if (command == static_cast<int>(SW_SHOWNA)) target->Show();
    return wasVisible;
}

BOOL InvalidateRect(HWND window, const RECT* area, BOOL) {
    WindowObject* target = WindowTable::Instance().Find(window);
    if (target == nullptr) return FALSE;
    if (area == nullptr) {
        target->ClientWidget()->update();
    } else {
        // RECT leaves out its right and bottom edges while a QRect made of two points includes
        // them, hence the -1: left 10, right 20 covers columns 10 to 19.
        target->ClientWidget()->update(QRect(QPoint(area->left, area->top), QPoint(area->right - 1, area->bottom - 1)));
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window) {
    WindowObject* target = WindowTable::Instance().Find(window);
    if (target == nullptr) return FALSE;
    // Unlike update, which waits for the event loop, repaint draws before it returns.
    target->ClientWidget()->repaint();
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* area) {
    WindowObject* target = WindowTable::Instance().Find(window);
    if (target == nullptr || area == nullptr) return FALSE;
    // The area starts at 0, 0, so right and bottom are the width and height of the client area.
    const QSize size = target->ClientSize();
    *area = RECT{0, 0, size.width(), size.height()};
    return TRUE;
}
