/*
 * Plays the source side of an XDND drag on a connection of its own. Connect opens the display and
 * interns the atoms that later messages look up. DragOnto reads the target's XdndAware property,
 * then builds a Drag, whose window owns the selection, and Run leads it through Enter, Position,
 * Status, Drop and Finished. Both waits for a reply go through Next, which answers the target's
 * data requests as they arrive.
 */
#include "tests/support/x_drag.h"

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kXdndVersion = 5;
// A target may ask for the data more than once for one drag (Qt does).
constexpr auto kQuietAfterDrag = std::chrono::milliseconds(300);
using Clock = std::chrono::steady_clock;

struct EventFree {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventFree>;

xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply != nullptr) atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

// One drag: its source window, which owns the drag's selection while it lasts.
struct XDragSource::Drag {
    Drag(xcb_connection_t* connection, const std::map<std::string, xcb_atom_t>& atoms, std::string uriList)
        : connection(connection), atoms(atoms), uriList(std::move(uriList)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The window must own the selection before Enter goes out, since the target fetches the
        // data from the selection's owner.
        xcb_set_selection_owner(connection, window, Atom("XdndSelection"), XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
    ~Drag() {
        xcb_destroy_window(connection, window);
        xcb_flush(connection);
    }

    // Throws std::out_of_range for a name the XDragSource constructor did not intern, so a new
    // message type has to join that list.
    xcb_atom_t Atom(const std::string& name) const { return atoms.at(name); }

    // The first word of every message is the source window.
    void Send(uint32_t target, const char* type, std::vector<uint32_t> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = Atom(type);
        // Callers pass 0 as a placeholder here. The data must hold one to five words, the room in
        // a 32-bit client message.
        data.front() = window;
        for (size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
        xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
    }

    // Hands the list to a target that asks for it, as the owner of the drag's selection.
    void Answer(const xcb_selection_request_event_t& request) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        // Stays XCB_ATOM_NONE for a type other than text/uri-list, which tells the requestor that
        // the conversion was refused.
        notify.property = XCB_ATOM_NONE;
        if (request.target == Atom("text/uri-list")) {
            // Old clients may name no property; the ICCCM then has the owner use the target atom
            // as the property.
            notify.property = request.property != XCB_ATOM_NONE ? request.property : request.target;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, notify.property, request.target, 8,
                                static_cast<uint32_t>(uriList.size()), uriList.data());
        }
        xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(connection);
    }

    // The next event, answering requests for the data on the way; null at the deadline.
    Event Next(Clock::time_point deadline) {
        // Polls, because xcb_wait_for_event could not stop at the deadline. A broken connection
        // also returns null, so callers treat it as a timeout.
        while (Clock::now() < deadline && xcb_connection_has_error(connection) == 0) {
            Event event(xcb_poll_for_event(connection));
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            // The top bit marks events made by SendEvent: a client message arrives as 161 and
            // masks to 33, XCB_CLIENT_MESSAGE.
            if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) return event;
            Answer(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
            lastRequest = Clock::now();
        }
        return nullptr;
    }

    // The second word (the flags) of the next client message of `type` to this drag's window;
    // false at the deadline.
    bool Await(const char* type, Clock::time_point deadline, uint32_t* word) {
        for (Event event = Next(deadline); event; event = Next(deadline)) {
            if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            // Drops messages for an earlier drag's window, and other types, such as a repeated
            // XdndStatus while XdndFinished is awaited.
            if (message->window != window || message->type != Atom(type)) continue;
            *word = message->data.data32[1];
            return true;
        }
        return false;
    }

    // Answers requests until none has come for a while.
    void AnswerUntilQuiet() {
        // Each answered request moves lastRequest on, while Next keeps the deadline it was given,
        // hence the loop. With a request at 200 ms, the first Next ends at 300 ms and a second
        // runs until 500 ms.
        lastRequest = Clock::now();
        while (Clock::now() - lastRequest < kQuietAfterDrag) Next(lastRequest + kQuietAfterDrag);
    }

    DragOutcome Run(uint32_t target, int x, int y, Clock::time_point deadline) {
        Send(target, "XdndEnter", {0, kXdndVersion << 24, Atom("text/uri-list"), 0, 0});
        // x fills the upper 16 bits and y the lower: (100, 50) becomes 0x00640032. Both must lie
        // in 0 to 65535, or y spills into x.
        Send(target, "XdndPosition", {0, 0, (static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y),
                                      XCB_CURRENT_TIME, Atom("XdndActionCopy")});
        uint32_t status = 0;
        // One deadline covers this wait and the one for XdndFinished; the quiet periods come on
        // top.
        if (!Await("XdndStatus", deadline, &status)) return DragOutcome::Failed;
        if ((status & 1) == 0) {
            AnswerUntilQuiet();
            Send(target, "XdndLeave", {0, 0, 0, 0, 0});
            return DragOutcome::Refused;
        }
        Send(target, "XdndDrop", {0, 0, XCB_CURRENT_TIME, 0, 0});
        uint32_t finished = 0;
        if (!Await("XdndFinished", deadline, &finished)) return DragOutcome::Failed;
        AnswerUntilQuiet();
        // Bit 0 of Finished says whether the drop was accepted, so a target that took the position
        // can still end as Refused.
        return (finished & 1) != 0 ? DragOutcome::Dropped : DragOutcome::Refused;
    }

    xcb_connection_t* connection;
    // Refers to the XDragSource's map, which must outlive the drag.
    const std::map<std::string, xcb_atom_t>& atoms;
    std::string uriList;
    xcb_window_t window = 0;
    Clock::time_point lastRequest;
};

std::unique_ptr<XDragSource> XDragSource::Connect(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns an object even on failure, and it still has to be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XDragSource>(new XDragSource(connection));
}

XDragSource::XDragSource(xcb_connection_t* connection) : connection(connection) {
    for (const char* name : {"XdndSelection", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
                             "XdndLeave", "XdndActionCopy", "XdndAware", "text/uri-list"}) {
        atoms[name] = Intern(connection, name);
    }
}

XDragSource::~XDragSource() { xcb_disconnect(connection); }

DragOutcome XDragSource::DragOnto(uint32_t target, int x, int y, const std::string& uriList,
                                  std::chrono::milliseconds timeout) {
    xcb_get_property_reply_t* aware = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, target, atoms.at("XdndAware"), XCB_ATOM_ATOM, 0, 1), nullptr);
    // A property that is missing or not of type ATOM comes back with length 0, so such a window
    // fails the length test.
    const bool takesXdnd = aware != nullptr && xcb_get_property_value_length(aware) == 4 &&
                           *static_cast<uint32_t*>(xcb_get_property_value(aware)) >= 3;
    std::free(aware);
    if (!takesXdnd) return DragOutcome::Failed;
    Drag drag(connection, atoms, uriList);
    return drag.Run(target, x, y, Clock::now() + timeout);
}
