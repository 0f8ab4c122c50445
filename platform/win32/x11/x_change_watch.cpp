/*
 * Turns the events of the connection into stamps from one rising counter. Watch asks the server
 * for a window's events, CatchUp drains those that have arrived and hands out the current stamp,
 * and Note sorts each event to the window and atom it concerns. ChangedSince then compares the
 * stamp a value was read at with the stamps stored here.
 */
#include "platform/win32/x11/x_change_watch.h"

#include <cstdlib>
#include <xcb/randr.h>

namespace {

constexpr uint32_t kWindowEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr uint16_t kMonitorEvents =
    XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE;

}  // namespace

void XChangeWatch::Watch(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
    if (windows.count(window) != 0) return;
    // Changes before this moment went unheard, so older values count as changed: with `since` at
    // 5, a value stamped 3 is stale and one stamped 5 is not.
    windows[window].since = now;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &kWindowEvents);
    if (window != root) return;
    rootWindow = root;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (randr == nullptr || randr->present == 0) return;
    // The server assigns extension event codes at run time, so RandR's events are recognised as
    // offsets from this base.
    randrEvents = randr->first_event;
    xcb_randr_select_input(connection, root, kMonitorEvents);
}

XChangeWatch::Stamp XChangeWatch::CatchUp(xcb_connection_t* connection) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        Note(*event);
        std::free(event);
    }
    // A broken connection answers nothing: whatever was kept may be wrong.
    if (xcb_connection_has_error(connection) != 0) troubleAt = ++now;
    return now;
}

void XChangeWatch::Note(const xcb_generic_event_t& event) {
    // The top bit only marks an event that a client sent with SendEvent; the type is in the other
    // seven.
    const uint8_t type = event.response_type & 0x7F;
    // Type 0 is an error, here usually of a request nobody waited for. It is not traced to a
    // window, so every value read earlier falls under doubt.
    if (type == 0) {
        troubleAt = ++now;
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        Changed(change.window, change.atom);
    } else if (type == XCB_DESTROY_NOTIFY) {
        windows.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        // Other watched windows report their moves and sizes too, but only the root's size belongs
        // to the screen layout.
        if (configure.window == rootWindow) Changed(rootWindow, kScreenLayout);
    } else if (randrEvents != 0 && (type == randrEvents + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvents + XCB_RANDR_NOTIFY)) {
        Changed(rootWindow, kScreenLayout);
    }
}

void XChangeWatch::Changed(xcb_window_t window, xcb_atom_t atom) {
    const auto watched = windows.find(window);
    // Raised before it is stored, so the change is later than every stamp handed out so far.
    if (watched != windows.end()) watched->second.changes[atom] = ++now;
}

bool XChangeWatch::ChangedSince(xcb_window_t window, std::initializer_list<xcb_atom_t> atoms, Stamp since) const {
    if (troubleAt > since) return true;
    const auto watched = windows.find(window);
    if (watched == windows.end() || watched->second.since > since) return true;
    for (const xcb_atom_t atom : atoms) {
        const auto change = watched->second.changes.find(atom);
        if (change != watched->second.changes.end() && change->second > since) return true;
    }
    return false;
}
