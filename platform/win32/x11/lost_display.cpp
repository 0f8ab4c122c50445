/*
 * Tests the layer's X connection with one small request, whose answer matters only by arriving,
 * and ends the process when none comes.
 */
#include "platform/win32/x11/lost_display.h"

#include <cstdlib>
#include <unistd.h>

#include "platform/win32/x11/x_connection.h"

void EndIfDisplayLost() {
    XConnection* x = XConnection::Get();
    if (x == nullptr) return;
    xcb_connection_t* connection = x->Raw();
    const XReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // _exit runs no exit handlers or static destructors, so it can also cut short an exit()
    // already under way.
    if (!reply || xcb_connection_has_error(connection) != 0) _exit(0);
}

// Handlers run in reverse order of registration: registered after the connection was opened, this
// one runs before the connection's own static owner is destroyed.
void EndAtExitOnLostDisplay() { std::atexit(EndIfDisplayLost); }
