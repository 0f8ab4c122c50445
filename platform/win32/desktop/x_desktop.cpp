/*
 * Answers the desktop calls from two sources: windows found in the window table answer for
 * themselves, and other windows are looked up on the X server by native id. Desktop-wide values
 * and show states go through kept values, which are given the window, the properties or layout
 * change they depend on, and a function that reads them. An enumeration reads its windows' states
 * in one batch and publishes it while callbacks run, so queries made inside a callback draw on
 * that snapshot. Screen, manager work area and monitors build on one another up to the primary
 * work area. Where no X connection exists, most queries fail or return empty, while the active
 * window falls back to Qt.
 */
#include "platform/win32/desktop/detail/x_desktop.h"

#include <QApplication>
#include <algorithm>

#include "platform/win32/base/styles.h"
#include "platform/win32/desktop/detail/frame_extents.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/desktop/window_scroll_bar.h"
#include "platform/win32/windows/gui_application.h"
#include "platform/win32/windows/window_handles.h"
#include "platform/win32/windows/window_object.h"
#include "platform/win32/windows/window_table.h"
#include "platform/win32/x11/x_connection.h"
#include "platform/win32/x11/x_kept_value.h"
#include "platform/win32/x11/x_monitors.h"

namespace {

// Restores the previous batch when an enumeration ends, also a nested one.
class EnumerationScope {
public:
    // The batch is borrowed, so it must be declared before the scope and outlive it. Saving the
    // slot's old value lets an enumeration started inside a callback hand the outer batch back
    // when it ends.
    EnumerationScope(const std::vector<XWindowState>** slot, const std::vector<XWindowState>* batch)
        : slot(slot), previous(*slot) {
        *slot = batch;
    }
    ~EnumerationScope() { *slot = previous; }
    EnumerationScope(const EnumerationScope&) = delete;
    EnumerationScope& operator=(const EnumerationScope&) = delete;

private:
    const std::vector<XWindowState>** slot;
    const std::vector<XWindowState>* previous;
};

HWND HandleOfListed(uint32_t id) {
    // The table is asked first so that a window of the layer keeps its one handle, however it was
    // reached. Only an id the table does not know gets a handle made from the id itself.
    const HWND own = WindowTable::Instance().FindByNativeId(id);
    return own != nullptr ? own : HandleOfNativeId(id);
}

// A window of this process: one of the layer's own, or another top-level widget (such as
// the video renderer's full-screen window).
HWND HandleOfProcessWindow(uint32_t id) {
    if (HWND own = WindowTable::Instance().FindByNativeId(id)) return own;
    // The top-level widget list belongs to QApplication. Without one, or with a plain core
    // application, there are no widgets to search.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        // internalWinId only reports an existing native window, where winId would create one as a
        // side effect of the search.
        if (widget->internalWinId() == id) return HandleOfNativeId(id);
    }
    return nullptr;
}

HWND QtActiveWindow() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr) return nullptr;
    if (WindowObject* own = WindowTable::Instance().FindByWidget(active)) return own->Handle();
    // A widget without a native window has id 0, which must not be turned into a handle.
    return active->internalWinId() != 0 ? HandleOfNativeId(static_cast<uint32_t>(active->internalWinId())) : nullptr;
}

// The current desktop's _NET_WORKAREA entry, if the window manager gives one.
std::optional<RECT> ReadManagerWorkArea(XConnection& x) {
    // Both requests go out before either reply is awaited, so the two properties cost one round
    // trip instead of two.
    const xcb_get_property_cookie_t desktopCookie = xcb_ewmh_get_current_desktop(x.Ewmh(), x.ScreenNumber());
    const xcb_get_property_cookie_t areaCookie = xcb_ewmh_get_workarea(x.Ewmh(), x.ScreenNumber());
    uint32_t desktop = 0;
    xcb_generic_error_t* error = nullptr;
    // This reply is collected before the work area is checked, so the early return below leaves no
    // reply waiting on the connection.
    const bool haveDesktop = xcb_ewmh_get_current_desktop_reply(x.Ewmh(), desktopCookie, &desktop, &error) != 0;
    std::free(error);
    // The pointer is cleared after freeing, so that a second call that sets no error cannot lead
    // to a double free.
    error = nullptr;
    xcb_ewmh_get_workarea_reply_t areas{};
    if (xcb_ewmh_get_workarea_reply(x.Ewmh(), areaCookie, &areas, &error) == 0) {
        std::free(error);
        return std::nullopt;
    }
    std::optional<RECT> area;
    // The work area list has one entry per desktop. A desktop number beyond its end, or none at
    // all, gives no area.
    if (haveDesktop && desktop < areas.workarea_len) {
        const xcb_ewmh_geometry_t& chosen = areas.workarea[desktop];
        // Origin and size become edges: x 0, y 24, width 1920 and height 1056 give {0, 24, 1920,
        // 1080}.
        area = RECT{static_cast<LONG>(chosen.x), static_cast<LONG>(chosen.y),
                    static_cast<LONG>(chosen.x + chosen.width), static_cast<LONG>(chosen.y + chosen.height)};
    }
    // The chosen entry lies in the reply's memory, so its values are copied into the rectangle
    // before this releases it.
    xcb_ewmh_get_workarea_reply_wipe(&areas);
    return area;
}

}  // namespace

BOOL XDesktop::EnumWindows(WNDENUMPROC callback, LPARAM context) {
    XConnection* x = XConnection::Get();
    if (x == nullptr) return FALSE;
    const std::optional<std::vector<uint32_t>> order = StackingOrder(*x);
    if (!order) return FALSE;
    // The root is put first so that its state has a known place: the background test below starts
    // at the second entry, and the loop skips the root by starting at 1.
    std::vector<uint32_t> ids{x->Root()};
    ids.insert(ids.end(), order->begin(), order->end());
    const std::vector<XWindowState> states = ReadWindowStates(*x, ids);
    // From here on ForeignState finds these states without asking the server again. The scope is
    // declared after the states and so ends before they are destroyed.
    const EnumerationScope scope(&enumerated, &states);
    // The root stands for the desktop's background only where the desktop has none of its own.
    const bool ownBackground =
        std::any_of(states.begin() + 1, states.end(), [](const XWindowState& state) { return state.isDesktop; });
    for (size_t i = ownBackground ? 1 : 0; i < states.size(); ++i) {
        // A callback that returns zero stops the walk, but the enumeration still counts as
        // successful. FALSE is returned only when the connection or the stacking order is missing.
        if (!callback(HandleOfListed(states[i].id), context)) break;
    }
    return TRUE;
}

std::optional<std::vector<uint32_t>> XDesktop::StackingOrder(XConnection& x) {
    const std::optional<std::vector<uint32_t>>& managers = keptStacking.Get(
        x, x.Root(), {x.Ewmh()->_NET_CLIENT_LIST_STACKING}, [&] { return ReadManagerStackingOrder(x); });
    // A window manager that gives no stacking list leaves the root's children as the substitute.
    // An empty list from the manager is still an answer and is used as it is.
    return managers ? managers : ReadRootChildren(x);
}

std::optional<XWindowState> XDesktop::ForeignState(HWND window) const {
    if (!IsForeignHandle(window)) return std::nullopt;
    const uint32_t id = NativeIdOfForeign(window);
    // Inside an enumeration the snapshot comes first, so a callback's visibility and rectangle
    // queries describe the same moment. A window outside the batch is read on its own. The state
    // is returned by value because the batch ends with the enumeration.
    if (enumerated != nullptr) {
        auto found = std::find_if(enumerated->begin(), enumerated->end(),
                                  [id](const XWindowState& state) { return state.id == id; });
        if (found != enumerated->end()) return *found;
    }
    XConnection* x = XConnection::Get();
    if (x == nullptr) return std::nullopt;
    return ReadWindowStates(*x, {id}).front();
}

BOOL XDesktop::IsWindowVisible(HWND window) {
    if (WindowObject* own = WindowTable::Instance().Find(window)) return own->IsVisible() ? TRUE : FALSE;
    const std::optional<XWindowState> state = ForeignState(window);
    // The window may have gone since its handle was made, so existence is checked as well as the
    // viewable flag.
    return state && state->exists && state->viewable ? TRUE : FALSE;
}

BOOL XDesktop::GetWindowRect(HWND window, RECT* rect) {
    if (WindowObject* own = WindowTable::Instance().Find(window)) {
        *rect = own->ScreenRect();
        return TRUE;
    }
    const std::optional<XWindowState> state = ForeignState(window);
    if (!state || !state->exists) return FALSE;
    *rect = state->outer;
    return TRUE;
}

BOOL XDesktop::GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    WindowObject* own = WindowTable::Instance().Find(window);
    // Id 0 marks a handle that is neither in the table nor foreign; GetWindowRect then refuses it,
    // before anything is written to the caller's structure.
    const uint32_t nativeId = own != nullptr            ? own->NativeId()
                              : IsForeignHandle(window) ? NativeIdOfForeign(window)
                                                        : 0;
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return FALSE;
    XShowState show;
    XConnection* x = XConnection::Get();
    if (x != nullptr && nativeId != 0) {
        // Qt buffers its requests, so a state change just asked for could still be waiting in this
        // process. Flushing sends it on its way before the state is read.
        FlushQtRequests();
        show = keptShowStates.Get(*x, nativeId, {x->Ewmh()->_NET_WM_STATE, x->WmStateAtom()},
                              [&] { return ReadShowState(*x, nativeId); });
    }
    *placement = WINDOWPLACEMENT{sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, {0, 0}, {0, 0}, rect};
    // Minimized is tested first, so a maximized window that has been minimized reports
    // SW_SHOWMINIMIZED.
    if (show.minimized)
        placement->showCmd = SW_SHOWMINIMIZED;
    else if (show.maximized)
        placement->showCmd = SW_SHOWMAXIMIZED;
    return TRUE;
}

HWND XDesktop::GetActiveWindow() {
    XConnection* x = XConnection::Get();
    if (x == nullptr) return QtActiveWindow();
    // Two kinds of nothing are kept apart. A missing property yields an empty optional and leads
    // to Qt's answer, while a property that names no window means that nothing is active and
    // yields null.
    const std::optional<xcb_window_t>& active =
        keptActive.Get(*x, x->Root(), {x->Ewmh()->_NET_ACTIVE_WINDOW}, [&]() -> std::optional<xcb_window_t> {
            xcb_window_t told = XCB_WINDOW_NONE;
            xcb_generic_error_t* error = nullptr;
            const bool present = xcb_ewmh_get_active_window_reply(
                                     x->Ewmh(), xcb_ewmh_get_active_window(x->Ewmh(), x->ScreenNumber()), &told, &error) != 0;
            std::free(error);
            return present ? std::optional<xcb_window_t>(told) : std::nullopt;
        });
    // Without an EWMH window manager only Qt's own focus tracking knows.
    if (!active) return QtActiveWindow();
    // A window of another program is also active from the manager's view. HandleOfProcessWindow
    // gives null for it, since it matches neither the table nor a top-level widget.
    return *active != XCB_WINDOW_NONE ? HandleOfProcessWindow(*active) : nullptr;
}

BOOL XDesktop::MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    // Only windows in the table can be moved; a foreign handle gets FALSE. The repaint argument is
    // unnamed because it has no effect here.
    WindowObject* own = WindowTable::Instance().Find(window);
    if (own == nullptr) return FALSE;
    return own->Move(x, y, width, height) ? TRUE : FALSE;
}

std::optional<RECT> XDesktop::ScreenRect() {
    XConnection* x = XConnection::Get();
    if (x == nullptr) return std::nullopt;
    return keptScreen.Get(*x, x->Root(), {XChangeWatch::kScreenLayout}, [&]() -> std::optional<RECT> {
        auto geometry = TakeReply(xcb_get_geometry_reply, x->Raw(), xcb_get_geometry(x->Raw(), x->Root()));
        if (!geometry) return std::nullopt;
        // The rectangle starts at the origin, so right and bottom are also the width and height,
        // as GetSystemMetrics uses them.
        return RECT{0, 0, geometry->width, geometry->height};
    });
}

std::optional<RECT> XDesktop::ManagerWorkArea() {
    XConnection* x = XConnection::Get();
    if (x == nullptr) return std::nullopt;
    return keptManagerArea.Get(*x, x->Root(), {x->Ewmh()->_NET_WORKAREA, x->Ewmh()->_NET_CURRENT_DESKTOP},
                           [&] { return ReadManagerWorkArea(*x); });
}

std::vector<MONITORINFO> XDesktop::Monitors() {
    std::vector<MONITORINFO> monitors;
    XConnection* x = XConnection::Get();
    if (x == nullptr) return monitors;
    // The list is copied out of the kept value, so the substitute entry added below does not
    // change what is kept.
    std::vector<XMonitor> listed = keptMonitors.Get(*x, x->Root(), {XChangeWatch::kScreenLayout}, [&] { return ReadMonitors(*x); });
    // Without a monitor list the whole screen stands in as one primary monitor. If the screen's
    // size cannot be read either, the result is empty.
    if (listed.empty()) {
        const std::optional<RECT> screen = ScreenRect();
        if (!screen) return monitors;
        listed.push_back(XMonitor{*screen, true});
    }
    // When no monitor is marked primary, the first one takes the role, so callers that look for
    // the flag still find a monitor.
    const size_t primary = PrimaryMonitorIndex(listed).value_or(0);
    const std::optional<RECT> managerArea = ManagerWorkArea();
    for (size_t i = 0; i < listed.size(); ++i) {
        const RECT& rect = listed[i].rect;
        monitors.push_back(MONITORINFO{sizeof(MONITORINFO), rect, WorkAreaOnMonitor(rect, managerArea),
                                       i == primary ? MONITORINFOF_PRIMARY : 0});
    }
    return monitors;
}

BOOL XDesktop::GetWorkArea(RECT* area) {
    // Going through Monitors keeps this area equal to the rcWork reported for the primary monitor.
    // With no monitors the caller's rectangle is left untouched.
    for (const MONITORINFO& monitor : Monitors()) {
        if ((monitor.dwFlags & MONITORINFOF_PRIMARY) == 0) continue;
        *area = monitor.rcWork;
        return TRUE;
    }
    return FALSE;
}

int XDesktop::GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        const std::optional<RECT> screen = ScreenRect();
        if (!screen) return 0;
        return index == SM_CXSCREEN ? screen->right : screen->bottom;
    }
    case SM_CXVSCROLL:
        // The width comes from the Qt style, which needs the application to exist first; if it
        // cannot be had, the answer is 0.
        return EnsureApplication() ? ScrollBarExtent() : 0;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CYCAPTION:
        return FrameMetric(StandardFrameExtents(), index);
    default:
        return 0;
    }
}

DesktopBackend& RealDesktop() {
    // The one instance is built on the first call and lives until the process ends, so its kept
    // values and the current enumeration batch are shared by all callers.
    static XDesktop desktop;
    return desktop;
}
