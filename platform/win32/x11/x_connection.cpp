/*
 * Opens the layer's connection once and prepares what its users need: the root window of the
 * default screen, the EWMH atoms and WM_STATE. Get hands out the object only when all of these are
 * in place. A failure is kept as null, so later calls do not try to connect again.
 */
#include "platform/win32/x11/x_connection.h"

XConnection* XConnection::Get() {
    static std::unique_ptr<XConnection> instance = []() -> std::unique_ptr<XConnection> {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        // xcb_connect gives an object even when it fails, so the error must be asked for and the
        // object still released.
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            return nullptr;
        }
        std::unique_ptr<XConnection> opened(new XConnection(connection, screenNumber));
        if (!opened->InitAtoms()) return nullptr;
        return opened;
    }();
    return instance.get();
}

XConnection::XConnection(xcb_connection_t* connection, int screenNumber)
    : connection(connection), screenNumber(screenNumber) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Screens can only be stepped through in order. If the number lies past the end, `root` stays
    // none and InitAtoms refuses the connection.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) root = screens.data->root;
}

XConnection::~XConnection() {
    // The destructor also runs after a failed InitAtoms, when there may be no EWMH data to wipe.
    if (atomsReady) xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(connection);
}

bool XConnection::InitAtoms() {
    if (root == XCB_WINDOW_NONE) return false;
    static constexpr char kWmState[] = "WM_STATE";
    // The length leaves out the closing zero: 9 - 1 = 8 characters. The request goes out before
    // the EWMH replies are awaited, so it costs no round trip of its own.
    const xcb_intern_atom_cookie_t wmStateCookie = xcb_intern_atom(connection, 0, sizeof kWmState - 1, kWmState);
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &ewmh);
    xcb_generic_error_t* error = nullptr;
    atomsReady = xcb_ewmh_init_atoms_replies(&ewmh, cookies, &error) != 0;
    std::free(error);
    if (auto atom = TakeReply(xcb_intern_atom_reply, connection, wmStateCookie)) wmState = atom->atom;
    return atomsReady && wmState != XCB_ATOM_NONE;
}

bool XConnection::HasEwmhWindowManager() {
    xcb_window_t check = XCB_WINDOW_NONE;
    xcb_generic_error_t* error = nullptr;
    const bool present = xcb_ewmh_get_supporting_wm_check_reply(&ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, root),
                                                                &check, &error) != 0;
    std::free(error);
    return present && check != XCB_WINDOW_NONE;
}
