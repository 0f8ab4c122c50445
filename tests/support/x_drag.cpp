#include "tests/support/x_drag.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kXdndVersion = 5;
using Clock = std::chrono::steady_clock;

struct EventFree {
    void operator()(xcb_generic_event_t* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventFree>;

class DragSource {
public:
    explicit DragSource(xcb_connection_t* connection) : connection(connection) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (const char* name : {"XdndSelection", "XdndEnter", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
                                 "XdndLeave", "XdndActionCopy", "text/uri-list", "XdndAware"}) {
            atoms[name] = Intern(name);
        }
        xcb_set_selection_owner(connection, window, Atom("XdndSelection"), XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
    ~DragSource() {
        xcb_destroy_window(connection, window);
        xcb_flush(connection);
    }

    DragOutcome Drag(uint32_t target, int x, int y, const std::string& list, Clock::time_point deadline) {
        uriList = list;
        if (!TargetTakesXdnd(target)) return DragOutcome::Failed;
        Send(target, "XdndEnter", {window, kXdndVersion << 24, Atom("text/uri-list"), 0, 0});
        Send(target, "XdndPosition", {window, 0, (static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y),
                                      XCB_CURRENT_TIME, Atom("XdndActionCopy")});
        const xcb_client_message_event_t* status = nullptr;
        Event answer = AwaitMessage("XdndStatus", deadline, &status);
        if (status == nullptr) return DragOutcome::Failed;
        if ((status->data.data32[1] & 1) == 0) {
            Send(target, "XdndLeave", {window, 0, 0, 0, 0});
            return DragOutcome::Refused;
        }
        Send(target, "XdndDrop", {window, 0, XCB_CURRENT_TIME, 0, 0});
        const xcb_client_message_event_t* finished = nullptr;
        Event done = AwaitMessage("XdndFinished", deadline, &finished);
        if (finished == nullptr) return DragOutcome::Failed;
        return (finished->data.data32[1] & 1) != 0 ? DragOutcome::Dropped : DragOutcome::Refused;
    }

private:
    xcb_atom_t Intern(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t atom = XCB_ATOM_NONE;
        if (reply != nullptr) atom = reply->atom;
        std::free(reply);
        return atom;
    }
    xcb_atom_t Atom(const std::string& name) const { return atoms.at(name); }

    bool TargetTakesXdnd(uint32_t target) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, target, Atom("XdndAware"), XCB_ATOM_ATOM, 0, 1), nullptr);
        const bool aware = reply != nullptr && xcb_get_property_value_length(reply) == 4 &&
                           *static_cast<uint32_t*>(xcb_get_property_value(reply)) >= 3;
        std::free(reply);
        return aware;
    }

    void Send(uint32_t target, const char* type, std::vector<uint32_t> data) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = Atom(type);
        for (size_t i = 0; i < data.size(); ++i) message.data.data32[i] = data[i];
        xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
    }

    // Hands the list to a target that asks for it, as the owner of the drag's selection.
    void AnswerRequest(const xcb_selection_request_event_t& request) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = XCB_ATOM_NONE;
        if (request.target == Atom("text/uri-list")) {
            notify.property = request.property != XCB_ATOM_NONE ? request.property : request.target;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, notify.property, request.target, 8,
                                static_cast<uint32_t>(uriList.size()), uriList.data());
        }
        xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(connection);
    }

    // The next client message of `type`, answering data requests while waiting; null in
    // `*message` at the deadline.
    Event AwaitMessage(const char* type, Clock::time_point deadline, const xcb_client_message_event_t** message) {
        *message = nullptr;
        while (Clock::now() < deadline) {
            Event event(xcb_poll_for_event(connection));
            if (!event) {
                if (xcb_connection_has_error(connection) != 0) return nullptr;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const uint8_t kind = event->response_type & 0x7F;
            if (kind == XCB_SELECTION_REQUEST) AnswerRequest(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
            if (kind != XCB_CLIENT_MESSAGE) continue;
            const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (client->type != Atom(type)) continue;
            *message = client;
            return event;
        }
        return nullptr;
    }

    xcb_connection_t* connection;
    xcb_window_t window = 0;
    std::map<std::string, xcb_atom_t> atoms;
    std::string uriList;
};

}  // namespace

DragOutcome DragOnto(const std::string& display, uint32_t target, int x, int y, const std::string& uriList,
                     std::chrono::milliseconds timeout) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return DragOutcome::Failed;
    }
    DragOutcome outcome = DragOutcome::Failed;
    {
        DragSource source(connection);
        outcome = source.Drag(target, x, y, uriList, Clock::now() + timeout);
    }
    xcb_disconnect(connection);
    return outcome;
}
