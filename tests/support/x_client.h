// Another program's view of a test's X desktop: it makes foreign top-level windows and
// reads what the X server and the window manager say about any window, independently of
// the window-system layer under test. Windows it made go when it goes. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

struct XRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline bool operator==(const XRect& a, const XRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct XFrame {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

enum class XWindowKind { Normal, Desktop };

class XClient {
public:
    // Null when the display does not answer.
    static std::unique_ptr<XClient> Connect(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // A top-level window whose client area is `clientArea` on the screen (the window
    // manager is asked to keep it there and put its frame around it), mapped (and managed,
    // where a window manager runs) when this returns; 0 on failure. A desktop window has no
    // frame and stays below.
    uint32_t CreateWindow(const XRect& clientArea, const std::string& title, XWindowKind kind = XWindowKind::Normal);
    // Unmaps (hides) or maps the window and waits until the server says so.
    bool SetMapped(uint32_t window, bool mapped);
    // Asks the window manager to activate the window and waits until it is the active one.
    bool Activate(uint32_t window);
    void Destroy(uint32_t window);

    // The window's client area on the screen, and its frame.
    std::optional<XRect> ClientRect(uint32_t window);
    std::optional<XFrame> Frame(uint32_t window);
    // Client area and frame together: the outer rectangle.
    std::optional<XRect> OuterRect(uint32_t window);
    bool IsViewable(uint32_t window);
    // The sizes (width, height) of the images in the window's _NET_WM_ICON.
    std::vector<std::pair<int, int>> IconSizes(uint32_t window);
    // An EWMH window manager runs on the display.
    bool HasWindowManager();
    // _NET_WM_NAME (UTF-8), else WM_NAME.
    std::string Caption(uint32_t window);
    uint32_t ActiveWindow();
    // _NET_CLIENT_LIST_STACKING, bottom to top.
    std::vector<uint32_t> Stacking();
    // _NET_WM_STATE holds both maximised states, or _NET_WM_STATE_HIDDEN.
    bool IsMaximized(uint32_t window);
    bool IsMinimized(uint32_t window);
    // _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN.
    bool IsFullScreen(uint32_t window);
    // The managed window with this caption, or 0.
    uint32_t FindByCaption(const std::string& caption);
    // The managed window whose _NET_WM_PID is `pid`, or 0.
    uint32_t FindByPid(pid_t pid);
    // Asks the window manager to maximise (or restore) or to minimise the window.
    void RequestMaximized(uint32_t window, bool maximized);
    void RequestMinimized(uint32_t window);
    // Asks the window manager to close the window, as its close button does.
    void RequestClose(uint32_t window);
    XRect Screen();
    XRect WorkArea();
    // Puts `area` on _NET_WORKAREA for every desktop, and `frame` on the window's
    // _NET_FRAME_EXTENTS, as a window manager does; each returns once the server has it.
    void SetWorkArea(const XRect& area);
    void SetFrameExtents(uint32_t window, const XFrame& frame);
    // The screen's pixels in `area` as 0xRRGGBB, row by row; empty on failure.
    std::vector<uint32_t> CapturePixels(const XRect& area);

private:
    XClient(xcb_connection_t* connection, xcb_window_t root);
    bool InitAtoms();
    std::vector<xcb_atom_t> WindowStates(uint32_t window);

    xcb_connection_t* connection;
    xcb_window_t root;
    xcb_ewmh_connection_t ewmh{};
    bool atomsReady = false;
    xcb_atom_t changeState = XCB_ATOM_NONE;
};
