/*
 * Talks to an X server through XCB and its EWMH helpers, both as an ordinary client and as an
 * observer of other clients' windows. Connect yields an object only once the EWMH atoms are
 * loaded, which nearly all later calls rely on. Queries wait for the server's reply and turn a
 * failure into an empty, zero or false result. CreateWindow, SetMapped and Activate poll those
 * queries until the change shows, while the Request methods only send, so their callers have to
 * wait for the effect themselves.
 */
#include "tests/support/x_client.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tests/support/wait_until.h"

namespace {

// Owns a reply that XCB allocated with malloc, hence free rather than delete. One object must hold
// each reply, as the destructor frees it unconditionally; a null reply is harmless there.
template <class T>
struct Freed {
    T* reply;
    ~Freed() { std::free(reply); }
    T* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// Blocks until the reply for the cookie arrives. The error's details are dropped, so a null reply
// is the only sign of failure and callers test for it.
template <class Reply, class Cookie>
Freed<Reply> Take(Reply* (*fetch)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* connection,
                  Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply* reply = fetch(connection, cookie, &error);
    std::free(error);
    return Freed<Reply>{reply};
}

// WM_NORMAL_HINTS as the ICCCM lays it out: 18 32-bit fields, win_gravity last.
constexpr uint32_t kUserPosition = 1;
constexpr uint32_t kUserSize = 2;
// The flags in the first field tell the window manager which of the other fields to heed; without
// this one the gravity would be ignored.
constexpr uint32_t kWindowGravity = 512;
// Static gravity keeps the client area at the requested place and lets the frame grow around it.
constexpr uint32_t kStaticGravity = 10;
constexpr uint32_t kIconicState = 3;
constexpr size_t kSizeHintFields = 18;
constexpr std::chrono::seconds kManageTimeout{10};
// The time one map request gets to take effect before CreateWindow sends the next.
constexpr std::chrono::milliseconds kMapRetry{250};

}  // namespace

std::unique_ptr<XClient> XClient::Connect(const std::string& display) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screen);
    // xcb_connect returns an object even when it fails, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    std::unique_ptr<XClient> client(new XClient(connection, screens.data->root));
    // The client already owns the connection, so returning here closes it through the destructor.
    if (!client->InitAtoms()) return nullptr;
    return client;
}

XClient::XClient(xcb_connection_t* connection, xcb_window_t root) : connection(connection), root(root) {}

XClient::~XClient() {
    // Only a successful InitAtoms leaves data in ewmh to release.
    if (atomsReady) xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(connection);
}

bool XClient::InitAtoms() {
    static constexpr char kChangeState[] = "WM_CHANGE_STATE";
    // Sent before the EWMH requests and read after them, so the server can work on both without an
    // extra round trip. The length leaves out the terminating zero.
    const auto changeCookie = xcb_intern_atom(connection, 0, sizeof kChangeState - 1, kChangeState);
    xcb_generic_error_t* error = nullptr;
    atomsReady = xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), &error) != 0;
    std::free(error);
    // The result does not depend on this atom; only RequestMinimized uses it.
    if (auto atom = Take(xcb_intern_atom_reply, connection, changeCookie)) changeState = atom->atom;
    return atomsReady;
}

// Returns the window once it is on screen and, under a window manager, listed and framed; returns
// 0 when that does not happen in time. All properties are set before the first map request,
// because a manager reads them when it takes the window over.
uint32_t XClient::CreateWindow(const XRect& clientArea, const std::string& title, XWindowKind kind) {
    const xcb_window_t window = xcb_generate_id(connection);
    // The values must follow the order of their mask bits, lowest first: background pixel, then
    // event mask.
    const uint32_t values[] = {0x808080, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, static_cast<int16_t>(clientArea.left),
                      static_cast<int16_t>(clientArea.top), static_cast<uint16_t>(clientArea.right - clientArea.left),
                      static_cast<uint16_t>(clientArea.bottom - clientArea.top), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // The title goes into the UTF-8 EWMH property and the older WM_NAME, the two places Caption
    // looks.
    xcb_ewmh_set_wm_name(&ewmh, window, static_cast<uint32_t>(title.size()), title.c_str());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.c_str());
    std::array<uint32_t, kSizeHintFields> hints{};
    // The position and size fields stay zero: the flags only mark the geometry given at creation
    // as the user's choice.
    hints[0] = kUserPosition | kUserSize | kWindowGravity;
    hints[kSizeHintFields - 1] = kStaticGravity;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        kSizeHintFields, hints.data());
    if (kind == XWindowKind::Desktop) {
        xcb_atom_t type = ewmh._NET_WM_WINDOW_TYPE_DESKTOP;
        xcb_ewmh_set_wm_window_type(&ewmh, window, 1, &type);
    }
    const bool manager = HasWindowManager();
    const auto managed = [&] {
        // Without a manager nobody keeps a stacking list or sets frame extents, so being viewable
        // is all that can be expected.
        if (!manager) return IsViewable(window);
        const std::vector<uint32_t> stacking = Stacking();
        const bool listed = std::find(stacking.begin(), stacking.end(), window) != stacking.end();
        // A desktop window is not required to have frame extents, since managers leave it
        // undecorated.
        return listed && IsViewable(window) && (kind == XWindowKind::Desktop || Frame(window).has_value());
    };
    // A window manager that is still starting drops map requests: ask again until it answers.
    const auto deadline = std::chrono::steady_clock::now() + kManageTimeout;
    // Tries of 250 ms within 10 s make about 40 requests at most. Mapping a window that is already
    // mapped does nothing, so repeating is harmless.
    do {
        xcb_map_window(connection, window);
        xcb_flush(connection);
        if (WaitUntil(managed, kMapRetry)) return window;
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

bool XClient::SetMapped(uint32_t window, bool mapped) {
    if (mapped) {
        xcb_map_window(connection, window);
    } else {
        xcb_unmap_window(connection, window);
        // ICCCM: a client withdraws a window with a synthetic UnmapNotify as well.
        xcb_unmap_notify_event_t notify{};
        notify.response_type = XCB_UNMAP_NOTIFY;
        // The event names the root and is sent there, where the window manager listens with the
        // substructure masks.
        notify.event = root;
        notify.window = window;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&notify));
    }
    xcb_flush(connection);
    // Minimizing also makes a window unviewable, so false here means not shown rather than
    // withdrawn.
    return WaitUntil([&] { return IsViewable(window) == mapped; });
}

// Asks as a pager would, which stands for a direct user action, so managers are less likely to
// refuse it to protect the current focus. True means the manager has named this window as active
// within the wait.
bool XClient::Activate(uint32_t window) {
    xcb_ewmh_request_change_active_window(&ewmh, 0, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                          XCB_WINDOW_NONE);
    xcb_flush(connection);
    return WaitUntil([&] { return ActiveWindow() == window; });
}

// Does not wait, but the server handles one connection's requests in order, so later queries from
// this client already find the window gone.
void XClient::Destroy(uint32_t window) {
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
}

// Window managers reparent windows into frames, which makes the position in the geometry relative
// to the frame. Translating the window's own origin to the root gives screen coordinates instead:
// origin 100,50 with size 640x480 becomes 100,50,740,530.
std::optional<XRect> XClient::ClientRect(uint32_t window) {
    const auto geometryCookie = xcb_get_geometry(connection, window);
    const auto positionCookie = xcb_translate_coordinates(connection, window, root, 0, 0);
    auto geometry = Take(xcb_get_geometry_reply, connection, geometryCookie);
    auto position = Take(xcb_translate_coordinates_reply, connection, positionCookie);
    if (!geometry || !position) return std::nullopt;
    return XRect{position->dst_x, position->dst_y, position->dst_x + geometry->width,
                 position->dst_y + geometry->height};
}

// Empty when the window has no frame extents property, which CreateWindow takes as not yet
// managed.
std::optional<XFrame> XClient::Frame(uint32_t window) {
    xcb_ewmh_get_extents_reply_t extents{};
    xcb_generic_error_t* error = nullptr;
    const bool present =
        xcb_ewmh_get_frame_extents_reply(&ewmh, xcb_ewmh_get_frame_extents(&ewmh, window), &extents, &error) != 0;
    std::free(error);
    if (!present) return std::nullopt;
    return XFrame{static_cast<int>(extents.left), static_cast<int>(extents.right), static_cast<int>(extents.top),
                  static_cast<int>(extents.bottom)};
}

// Widens the client rectangle by the frame: 100,50,740,530 with borders of 4 and a title bar of 24
// on top becomes 96,26,744,534. Without known extents the client rectangle itself is the result.
std::optional<XRect> XClient::OuterRect(uint32_t window) {
    const std::optional<XRect> inner = ClientRect(window);
    if (!inner) return std::nullopt;
    const XFrame frame = Frame(window).value_or(XFrame{});
    return XRect{inner->left - frame.left, inner->top - frame.top, inner->right + frame.right,
                 inner->bottom + frame.bottom};
}

std::vector<std::pair<int, int>> XClient::IconSizes(uint32_t window) {
    std::vector<std::pair<int, int>> sizes;
    xcb_ewmh_get_wm_icon_reply_t icons{};
    xcb_generic_error_t* error = nullptr;
    if (xcb_ewmh_get_wm_icon_reply(&ewmh, xcb_ewmh_get_wm_icon(&ewmh, window), &icons, &error) != 0) {
        // The iterator points into the reply, so the sizes are copied out before the wipe below.
        for (auto it = xcb_ewmh_get_wm_icon_iterator(&icons); it.rem > 0; xcb_ewmh_get_wm_icon_next(&it)) {
            sizes.emplace_back(static_cast<int>(it.width), static_cast<int>(it.height));
        }
        xcb_ewmh_get_wm_icon_reply_wipe(&icons);
    }
    std::free(error);
    return sizes;
}

// An EWMH window manager announces itself by a property on the root that names a helper window of
// its own.
bool XClient::HasWindowManager() {
    xcb_window_t check = XCB_WINDOW_NONE;
    xcb_generic_error_t* error = nullptr;
    const bool present = xcb_ewmh_get_supporting_wm_check_reply(&ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, root),
                                                                &check, &error) != 0;
    std::free(error);
    return present && check != XCB_WINDOW_NONE;
}

// Viewable means that the window and all its ancestors are mapped. A window that no longer exists
// fails the query and counts as not viewable.
bool XClient::IsViewable(uint32_t window) {
    auto attributes = Take(xcb_get_window_attributes_reply, connection, xcb_get_window_attributes(connection, window));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::string XClient::Caption(uint32_t window) {
    xcb_ewmh_get_utf8_strings_reply_t name{};
    xcb_generic_error_t* error = nullptr;
    if (xcb_ewmh_get_wm_name_reply(&ewmh, xcb_ewmh_get_wm_name(&ewmh, window), &name, &error) != 0) {
        // The text in the reply carries no terminating zero, so its length must be passed.
        std::string caption(name.strings, name.strings_len);
        xcb_ewmh_get_utf8_strings_reply_wipe(&name);
        return caption;
    }
    std::free(error);
    // Older clients set only WM_NAME. The limit of 1024 counts 32-bit units, so up to 4096 bytes
    // are read.
    auto legacy = Take(xcb_get_property_reply, connection,
                       xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 1024));
    if (!legacy) return std::string();
    return std::string(static_cast<const char*>(xcb_get_property_value(legacy.reply)),
                       static_cast<size_t>(xcb_get_property_value_length(legacy.reply)));
}

uint32_t XClient::ActiveWindow() {
    xcb_window_t active = XCB_WINDOW_NONE;
    xcb_generic_error_t* error = nullptr;
    if (xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, 0), &active, &error) == 0) {
        active = XCB_WINDOW_NONE;
    }
    std::free(error);
    return active;
}

// The window manager's own list, from bottom to top. It is empty when no manager maintains it, and
// then the Find methods find nothing.
std::vector<uint32_t> XClient::Stacking() {
    xcb_ewmh_get_windows_reply_t list{};
    xcb_generic_error_t* error = nullptr;
    std::vector<uint32_t> windows;
    if (xcb_ewmh_get_client_list_stacking_reply(&ewmh, xcb_ewmh_get_client_list_stacking(&ewmh, 0), &list, &error) !=
        0) {
        windows.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    std::free(error);
    return windows;
}

// The EWMH states the manager currently reports; a window without the property has none, so the
// three tests below answer false for it.
std::vector<xcb_atom_t> XClient::WindowStates(uint32_t window) {
    xcb_ewmh_get_atoms_reply_t states{};
    xcb_generic_error_t* error = nullptr;
    std::vector<xcb_atom_t> atoms;
    if (xcb_ewmh_get_wm_state_reply(&ewmh, xcb_ewmh_get_wm_state(&ewmh, window), &states, &error) != 0) {
        atoms.assign(states.atoms, states.atoms + states.atoms_len);
        xcb_ewmh_get_atoms_reply_wipe(&states);
    }
    std::free(error);
    return atoms;
}

bool XClient::IsMaximized(uint32_t window) {
    const std::vector<xcb_atom_t> states = WindowStates(window);
    const auto has = [&](xcb_atom_t atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
    // Maximized in one direction only does not count.
    return has(ewmh._NET_WM_STATE_MAXIMIZED_VERT) && has(ewmh._NET_WM_STATE_MAXIMIZED_HORZ);
}

bool XClient::IsMinimized(uint32_t window) {
    const std::vector<xcb_atom_t> states = WindowStates(window);
    // EWMH has no state called minimized; managers mark such windows as hidden.
    return std::find(states.begin(), states.end(), ewmh._NET_WM_STATE_HIDDEN) != states.end();
}

bool XClient::IsFullScreen(uint32_t window) {
    const std::vector<xcb_atom_t> states = WindowStates(window);
    return std::find(states.begin(), states.end(), ewmh._NET_WM_STATE_FULLSCREEN) != states.end();
}

// Returns the lowest window in the stack when several share the caption. The match is exact.
uint32_t XClient::FindByCaption(const std::string& caption) {
    for (uint32_t window : Stacking()) {
        if (Caption(window) == caption) return window;
    }
    return 0;
}

// Relies on the process id that a client writes on its own window, so windows without that
// property are passed over. Of several windows of one process the lowest in the stack is returned.
uint32_t XClient::FindByPid(pid_t pid) {
    for (uint32_t window : Stacking()) {
        uint32_t windowPid = 0;
        xcb_generic_error_t* error = nullptr;
        const bool present =
            xcb_ewmh_get_wm_pid_reply(&ewmh, xcb_ewmh_get_wm_pid(&ewmh, window), &windowPid, &error) != 0;
        std::free(error);
        if (present && windowPid == static_cast<uint32_t>(pid)) return window;
    }
    return 0;
}

// Both directions travel in one message, so the manager can change them in a single step.
// IsMaximized tells when it has.
void XClient::RequestMaximized(uint32_t window, bool maximized) {
    xcb_ewmh_request_change_wm_state(&ewmh, 0, window, maximized ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
                                     ewmh._NET_WM_STATE_MAXIMIZED_VERT, ewmh._NET_WM_STATE_MAXIMIZED_HORZ,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_flush(connection);
}

// Minimizing goes through the ICCCM message WM_CHANGE_STATE, sent to the root for the manager to
// act on. IsMinimized shows the outcome.
void XClient::RequestMinimized(uint32_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = changeState;
    message.data.data32[0] = kIconicState;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Asks the manager to close the window, which leaves its client the chance to react; Destroy
// removes it outright.
void XClient::RequestClose(uint32_t window) {
    xcb_ewmh_request_close_window(&ewmh, 0, window, XCB_CURRENT_TIME, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_flush(connection);
}

// Asks for the root's present size on each call, because the data received at connection time does
// not follow a later change of resolution.
XRect XClient::Screen() {
    auto geometry = Take(xcb_get_geometry_reply, connection, xcb_get_geometry(connection, root));
    return geometry ? XRect{0, 0, geometry->width, geometry->height} : XRect{};
}

// The property holds one rectangle per virtual desktop, and the current desktop's is chosen. If
// the property is absent or has no entry for that desktop, the whole screen is returned.
XRect XClient::WorkArea() {
    uint32_t desktop = 0;
    xcb_generic_error_t* error = nullptr;
    if (xcb_ewmh_get_current_desktop_reply(&ewmh, xcb_ewmh_get_current_desktop(&ewmh, 0), &desktop, &error) == 0) {
        desktop = 0;
    }
    std::free(error);
    // The pointer has just been freed; left as it was, it would be freed again below if the next
    // call reported no error.
    error = nullptr;
    xcb_ewmh_get_workarea_reply_t areas{};
    XRect area = Screen();
    if (xcb_ewmh_get_workarea_reply(&ewmh, xcb_ewmh_get_workarea(&ewmh, 0), &areas, &error) != 0) {
        if (desktop < areas.workarea_len) {
            const xcb_ewmh_geometry_t& chosen = areas.workarea[desktop];
            // Position and size become edges: 0,30 with 1920x1050 gives 0,30,1920,1080.
            area = XRect{static_cast<int>(chosen.x), static_cast<int>(chosen.y),
                         static_cast<int>(chosen.x + chosen.width), static_cast<int>(chosen.y + chosen.height)};
        }
        xcb_ewmh_get_workarea_reply_wipe(&areas);
    }
    std::free(error);
    return area;
}

// Writes the property a window manager would maintain, with the same area for every desktop, so
// that WorkArea reads it back whichever desktop is current.
void XClient::SetWorkArea(const XRect& area) {
    uint32_t desktops = 1;
    xcb_generic_error_t* error = nullptr;
    if (xcb_ewmh_get_number_of_desktops_reply(&ewmh, xcb_ewmh_get_number_of_desktops(&ewmh, 0), &desktops, &error) == 0) {
        desktops = 1;
    }
    std::free(error);
    const xcb_ewmh_geometry_t each{static_cast<uint32_t>(area.left), static_cast<uint32_t>(area.top),
                                   static_cast<uint32_t>(area.right - area.left), static_cast<uint32_t>(area.bottom - area.top)};
    // At least one entry is written even if the root reports zero desktops.
    std::vector<xcb_ewmh_geometry_t> areas(std::max<uint32_t>(desktops, 1), each);
    xcb_ewmh_set_workarea(&ewmh, 0, static_cast<uint32_t>(areas.size()), areas.data());
    // The focus itself is of no interest. Its reply comes only after the server has handled the
    // earlier requests, so the property is in place for other clients on return.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Sets the property that Frame reads, in place of a window manager. The sides go in the order
// left, right, top, bottom.
void XClient::SetFrameExtents(uint32_t window, const XFrame& frame) {
    xcb_ewmh_set_frame_extents(&ewmh, window, static_cast<uint32_t>(frame.left), static_cast<uint32_t>(frame.right),
                               static_cast<uint32_t>(frame.top), static_cast<uint32_t>(frame.bottom));
    // Waits for the server as SetWorkArea does.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Reads the root's contents row by row from the top left, one value per pixel. An empty area, or
// one reaching beyond the screen, which the server rejects, gives an empty result.
std::vector<uint32_t> XClient::CapturePixels(const XRect& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return {};
    auto image = Take(xcb_get_image_reply, connection,
                      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(area.left),
                                    static_cast<int16_t>(area.top), static_cast<uint16_t>(width),
                                    static_cast<uint16_t>(height), ~0u));
    // A 24-bit screen stores each pixel in 32 bits, blue first.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The loop reads four bytes per pixel, so a shorter image is refused: 640x480 needs 1228800
    // bytes.
    if (!image || static_cast<size_t>(xcb_get_image_data_length(image.reply)) < count * 4) return {};
    const uint8_t* data = xcb_get_image_data(image.reply);
    std::vector<uint32_t> pixels(count);
    for (size_t i = 0; i < count; ++i) {
        // Bytes 0x10, 0x20, 0x30 become 0x302010, with red highest. The fourth byte is padding and
        // is left out, so pixels can be compared directly.
        pixels[i] = static_cast<uint32_t>(data[4 * i]) | static_cast<uint32_t>(data[4 * i + 1]) << 8 |
                    static_cast<uint32_t>(data[4 * i + 2]) << 16;
    }
    return pixels;
}
