/*
 * Reads the place, visibility, type and show state of X windows, and the order in which they are
 * stacked. Work on several windows is split in two: SendStateRequests only sends and returns
 * cookies, and ReceiveState later exchanges them for replies. Windows belong to other programs and
 * can vanish at any time, so a failed reply is an ordinary result that leaves default values or
 * gives an empty optional. A caller can take the ids from either stacking function and pass them
 * to ReadWindowStates.
 */
#include "platform/win32/x11/x_window_states.h"

#include <algorithm>

#include "platform/win32/x11/x_connection.h"

namespace {

// The requests of one window under way; ReceiveState collects the reply to each of them once.
struct StateCookies {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t frame;
    xcb_get_property_cookie_t type;
};

StateCookies SendStateRequests(XConnection& x, uint32_t id) {
    // Geometry gives a position relative to the parent, which may be a window manager's frame.
    // Translating the window's own 0,0 to the root gives its place on the screen however deeply it
    // is nested.
    return StateCookies{xcb_get_window_attributes(x.Raw(), id), xcb_get_geometry(x.Raw(), id),
                        xcb_translate_coordinates(x.Raw(), id, x.Root(), 0, 0),
                        xcb_ewmh_get_frame_extents(x.Ewmh(), id), xcb_ewmh_get_wm_window_type(x.Ewmh(), id)};
}

bool HasDesktopType(XConnection& x, xcb_get_property_cookie_t cookie) {
    xcb_ewmh_get_atoms_reply_t types{};
    xcb_generic_error_t* error = nullptr;
    const bool present = xcb_ewmh_get_wm_window_type_reply(x.Ewmh(), cookie, &types, &error) != 0;
    std::free(error);
    if (!present) return false;
    // A window may name several types in order of preference, so the whole list is searched.
    const bool desktop = std::find(types.atoms, types.atoms + types.atoms_len, x.Ewmh()->_NET_WM_WINDOW_TYPE_DESKTOP) !=
                         types.atoms + types.atoms_len;
    // The atoms lie inside the reply, so it may be freed only after the search.
    xcb_ewmh_get_atoms_reply_wipe(&types);
    return desktop;
}

// Reads every reply of one window, even after a failed one, so that none is left pending.
XWindowState ReceiveState(XConnection& x, uint32_t id, const StateCookies& cookies) {
    auto attributes = TakeReply(xcb_get_window_attributes_reply, x.Raw(), cookies.attributes);
    auto geometry = TakeReply(xcb_get_geometry_reply, x.Raw(), cookies.geometry);
    auto position = TakeReply(xcb_translate_coordinates_reply, x.Raw(), cookies.position);
    xcb_ewmh_get_extents_reply_t frame{};
    xcb_generic_error_t* error = nullptr;
    // Many windows have no frame extents, for instance those no manager decorates; they count as
    // having a frame of zero width.
    if (xcb_ewmh_get_frame_extents_reply(x.Ewmh(), cookies.frame, &frame, &error) == 0) frame = {};
    std::free(error);
    XWindowState state;
    state.id = id;
    state.isDesktop = HasDesktopType(x, cookies.type);
    // A window destroyed since its id was listed ends up here, with `exists` false and an empty
    // rectangle.
    if (!attributes || !geometry || !position) return state;
    state.exists = true;
    state.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    const int border = geometry->border_width;
    // The translated point lies inside the border, so border and frame are added on every side.
    // With the point at 100,130, a size of 800 x 600, border 1 and frame 4 left, 4 right, 24 top
    // and 4 bottom, the result is 95,105 to 905,735.
    const int left = position->dst_x - border - static_cast<int>(frame.left);
    const int top = position->dst_y - border - static_cast<int>(frame.top);
    const int right = position->dst_x + geometry->width + border + static_cast<int>(frame.right);
    const int bottom = position->dst_y + geometry->height + border + static_cast<int>(frame.bottom);
    state.outer = RECT{left, top, right, bottom};
    return state;
}

}  // namespace

std::vector<XWindowState> ReadWindowStates(XConnection& x, const std::vector<uint32_t>& ids) {
    std::vector<StateCookies> cookies;
    cookies.reserve(ids.size());
    for (uint32_t id : ids) cookies.push_back(SendStateRequests(x, id));
    // Sends what is still buffered, so that the server can work on the whole batch before the
    // first wait.
    xcb_flush(x.Raw());
    std::vector<XWindowState> states;
    states.reserve(ids.size());
    // Cookies and ids share their index. A window that failed still gets an entry, so callers can
    // match results to `ids` by position.
    for (size_t i = 0; i < ids.size(); ++i) states.push_back(ReceiveState(x, ids[i], cookies[i]));
    return states;
}

std::optional<std::vector<uint32_t>> ReadManagerStackingOrder(XConnection& x) {
    xcb_ewmh_get_windows_reply_t stacking{};
    xcb_generic_error_t* error = nullptr;
    const bool present =
        xcb_ewmh_get_client_list_stacking_reply(x.Ewmh(), xcb_ewmh_get_client_list_stacking(x.Ewmh(), x.ScreenNumber()),
                                                &stacking, &error) != 0;
    std::free(error);
    // A list that is present but empty gives an empty vector instead, so callers can tell "no
    // windows" from "no list".
    if (!present) return std::nullopt;
    // Copied because the wipe below frees the memory that `stacking.windows` points into.
    std::vector<uint32_t> windows(stacking.windows, stacking.windows + stacking.windows_len);
    xcb_ewmh_get_windows_reply_wipe(&stacking);
    return windows;
}

std::optional<std::vector<uint32_t>> ReadRootChildren(XConnection& x) {
    auto tree = TakeReply(xcb_query_tree_reply, x.Raw(), xcb_query_tree(x.Raw(), x.Root()));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The children lie inside the reply, which is freed on return, hence the copy.
    return std::vector<uint32_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// Sends both property requests before waiting for either. A window with neither property, or one
// already gone, is reported as neither minimised nor maximised.
XShowState ReadShowState(XConnection& x, uint32_t window) {
    constexpr uint32_t kIconicState = 3;
    const xcb_get_property_cookie_t netCookie = xcb_ewmh_get_wm_state(x.Ewmh(), window);
    // Reads one 32-bit unit from offset 0: the state itself, without the icon window that follows
    // it in WM_STATE.
    const xcb_get_property_cookie_t iccmCookie =
        xcb_get_property(x.Raw(), 0, window, x.WmStateAtom(), x.WmStateAtom(), 0, 1);
    XShowState show;
    xcb_ewmh_get_atoms_reply_t states{};
    xcb_generic_error_t* error = nullptr;
    if (xcb_ewmh_get_wm_state_reply(x.Ewmh(), netCookie, &states, &error) != 0) {
        const auto has = [&](xcb_atom_t atom) {
            return std::find(states.atoms, states.atoms + states.atoms_len, atom) != states.atoms + states.atoms_len;
        };
        show.minimized = has(x.Ewmh()->_NET_WM_STATE_HIDDEN);
        // A window stretched along one axis only does not count as maximised.
        show.maximized = has(x.Ewmh()->_NET_WM_STATE_MAXIMIZED_VERT) && has(x.Ewmh()->_NET_WM_STATE_MAXIMIZED_HORZ);
        xcb_ewmh_get_atoms_reply_wipe(&states);
    }
    std::free(error);
    auto iccm = TakeReply(xcb_get_property_reply, x.Raw(), iccmCookie);
    // A missing property still gives a reply, with format 0 and no data, so both checks must pass
    // before the value is read as a 32-bit number.
    if (iccm && iccm->format == 32 && xcb_get_property_value_length(iccm.get()) >= 4) {
        // Either sign is enough: this can add the minimised state but never takes back what
        // _NET_WM_STATE said.
        show.minimized =
            show.minimized || *static_cast<const uint32_t*>(xcb_get_property_value(iccm.get())) == kIconicState;
    }
    return show;
}
