// Top-level X windows read in batches: every request of a batch is sent before the first
// reply is read, so a batch costs about one round trip however many windows it covers.
// GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/com/rect.h"

class XConnection;

struct XWindowState {
    uint32_t id = 0;
    bool exists = false;
    bool viewable = false;
    // Of type _NET_WM_WINDOW_TYPE_DESKTOP: the desktop's own background window.
    bool isDesktop = false;
    // Frame included, in screen pixels.
    RECT outer{};
};

// The state of each window of `ids`, in the same order.
std::vector<XWindowState> ReadWindowStates(XConnection& x, const std::vector<uint32_t>& ids);

// The top-level windows bottom to top as an EWMH window manager lists them on the root
// (_NET_CLIENT_LIST_STACKING); nothing without such a list.
std::optional<std::vector<uint32_t>> ReadManagerStackingOrder(XConnection& x);
// The root's children bottom to top, the order without a window manager's list. Nothing
// when the display does not answer.
std::optional<std::vector<uint32_t>> ReadRootChildren(XConnection& x);

struct XShowState {
    bool minimized = false;
    bool maximized = false;
};
// Minimised: _NET_WM_STATE_HIDDEN or the ICCCM iconic state; maximised: both
// _NET_WM_STATE_MAXIMIZED_VERT and _NET_WM_STATE_MAXIMIZED_HORZ.
XShowState ReadShowState(XConnection& x, uint32_t window);
