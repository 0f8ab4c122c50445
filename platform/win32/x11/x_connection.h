// The layer's own connection to the X display, apart from Qt's: the desktop queries and the
// frame-extents probe run on it, so that Qt's connection and its event masks stay untouched.
// GUI thread only.
#pragma once

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include "platform/win32/x11/x_change_watch.h"

// Owner of a reply (or error) that libxcb allocated.
struct XFree {
    void operator()(void* block) const { std::free(block); }
};
template <class T>
using XReply = std::unique_ptr<T, XFree>;

// Fetches a reply; a request that failed gives null and its error is freed here.
template <class Reply, class Cookie>
XReply<Reply> TakeReply(Reply* (*fetch)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* connection,
                        Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    XReply<Reply> reply(fetch(connection, cookie, &error));
    std::free(error);
    return reply;
}

class XConnection {
public:
    // The connection to the display named by DISPLAY, opened on first use; null when there
    // is no display to connect to.
    static XConnection* Get();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* Raw() const { return connection; }
    xcb_ewmh_connection_t* Ewmh() { return &ewmh; }
    xcb_window_t Root() const { return root; }
    int ScreenNumber() const { return screenNumber; }
    // The ICCCM WM_STATE atom, which the EWMH atoms do not include.
    xcb_atom_t WmStateAtom() const { return wmState; }
    // Whether an EWMH window manager runs (it names its check window on the root).
    bool HasEwmhWindowManager();
    // Takes in the events that have arrived (errors of requests sent without waiting for a
    // reply among them), so that the kept values hear of every change.
    void TakeEvents() { changes.CatchUp(connection); }
    // Where every event read on this connection goes.
    XChangeWatch& Changes() { return changes; }

private:
    XConnection(xcb_connection_t* connection, int screenNumber);
    bool InitAtoms();

    xcb_connection_t* connection;
    int screenNumber;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_ewmh_connection_t ewmh{};
    xcb_atom_t wmState = XCB_ATOM_NONE;
    bool atomsReady = false;
    XChangeWatch changes;
};
