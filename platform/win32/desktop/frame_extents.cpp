/*
 * Finds out how much room the window manager's frame takes around a window and turns it into frame
 * metrics. A window's own extents come from its property through a cache; while it has none, the
 * standard frame stands in, measured once on a probe window. The probe waits on the X connection
 * itself, so it passes the events it takes off the queue to the change tracking.
 */
#include "platform/win32/desktop/detail/frame_extents.h"

#include <chrono>
#include <poll.h>

#include "platform/win32/desktop/geometry.h"
#include "platform/win32/x11/x_connection.h"
#include "platform/win32/x11/x_kept_value.h"

namespace {

using Clock = std::chrono::steady_clock;

// Window managers answer within milliseconds; a start-up must not hang on one that never does.
constexpr std::chrono::milliseconds kProbeWait{250};
// A thin border and a caption bar, as most window-manager themes draw them.
constexpr FrameExtents kUnansweredFrame{2, 2, 24, 2};

// The mask drops the top bit, which marks events sent by another client, so those count too.
bool IsFrameExtentsChange(const xcb_generic_event_t* event, XConnection& x, xcb_window_t window) {
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    return change->window == window && change->atom == x.Ewmh()->_NET_FRAME_EXTENTS;
}

// Waits until the window manager has set the probe's frame extents or the wait is over.
void AwaitFrameExtents(XConnection& x, xcb_window_t probe) {
    const Clock::time_point deadline = Clock::now() + kProbeWait;
    pollfd descriptor{xcb_get_file_descriptor(x.Raw()), POLLIN, 0};
    for (;;) {
        // The queue is emptied before poll, since events xcb has already read no longer make the
        // descriptor readable.
        while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(x.Raw())}) {
            // Events taken here are gone from the queue; without this note, kept values could miss
            // a change and stay stale.
            x.Changes().Note(*event);
            if (IsFrameExtentsChange(event.get(), x, probe)) return;
        }
        // Worked out afresh each round, so unrelated events cannot stretch the wait beyond the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(x.Raw()) != 0) return;
        poll(&descriptor, 1, static_cast<int>(left));
    }
}

FrameExtents ProbeStandardFrame(XConnection& x) {
    if (!x.HasEwmhWindowManager()) return FrameExtents{};
    const xcb_window_t probe = xcb_generate_id(x.Raw());
    // Selected at creation, before the request goes out, or the answer's property event could be
    // missed.
    const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.Raw(), XCB_COPY_FROM_PARENT, probe, x.Root(), 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &eventMask);
    xcb_ewmh_request_frame_extents(x.Ewmh(), x.ScreenNumber(), probe);
    xcb_flush(x.Raw());
    AwaitFrameExtents(x, probe);
    const std::optional<FrameExtents> measured = ReadFrameExtents(x, probe);
    xcb_destroy_window(x.Raw(), probe);
    xcb_flush(x.Raw());
    x.TakeEvents();
    return measured.value_or(kUnansweredFrame);
}

}  // namespace

std::optional<FrameExtents> ReadFrameExtents(XConnection& x, uint32_t window) {
    xcb_ewmh_get_extents_reply_t extents{};
    xcb_generic_error_t* error = nullptr;
    const bool present =
        xcb_ewmh_get_frame_extents_reply(x.Ewmh(), xcb_ewmh_get_frame_extents(x.Ewmh(), window), &extents, &error) != 0;
    std::free(error);
    if (!present) return std::nullopt;
    return FrameExtents{static_cast<int>(extents.left), static_cast<int>(extents.right), static_cast<int>(extents.top),
                        static_cast<int>(extents.bottom)};
}

FrameExtents StandardFrameExtents() {
    // The first result stays for the life of the process, even the zero frame returned when there
    // is no connection.
    static const FrameExtents frame = [] {
        XConnection* x = XConnection::Get();
        return x != nullptr ? ProbeStandardFrame(*x) : FrameExtents{};
    }();
    return frame;
}

FrameExtents FrameExtentsOf(uint32_t window) {
    XConnection* x = XConnection::Get();
    if (x == nullptr || window == 0) return StandardFrameExtents();
    // Shared by all windows and keyed by window id. A missing property is kept as an empty value,
    // and the standard frame is put in only on return, never stored.
    static XKeptValues<std::optional<FrameExtents>> kept;
    const std::optional<FrameExtents>& extents =
        kept.Get(*x, window, {x->Ewmh()->_NET_FRAME_EXTENTS}, [&] { return ReadFrameExtents(*x, window); });
    return extents.value_or(StandardFrameExtents());
}

int FrameMetric(const FrameExtents& frame, int index) {
    const int vertical = frame.top + frame.bottom;
    // A bottom larger than the top would make the caption negative, so half the sum is used
    // instead: top 0 and bottom 5 give a side of 2 and a caption of 1. With top 24 and bottom 2
    // the side is 2 and the caption 22.
    const int sideFrame = frame.bottom <= frame.top ? frame.bottom : vertical / 2;
    switch (index) {
    case SM_CXFRAME:
        return (frame.left + frame.right + 1) / 2;
    case SM_CYFRAME:
        return sideFrame;
    case SM_CYCAPTION:
        return vertical - 2 * sideFrame;
    default:
        return 0;
    }
}

void RequestFrameExtents(uint32_t window) {
    XConnection* x = XConnection::Get();
    if (x == nullptr || window == 0 || !x->HasEwmhWindowManager()) return;
    xcb_ewmh_request_frame_extents(x->Ewmh(), x->ScreenNumber(), window);
    xcb_flush(x->Raw());
}
