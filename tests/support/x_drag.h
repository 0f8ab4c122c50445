// Drags of files from another program of a test's X desktop, as a file manager makes them:
// the X drag-and-drop protocol (XDND) from source windows of a connection of its own, the
// files offered as a text/uri-list. Independent of the window system under test. One thread
// at a time.
//
//     auto source = XDragSource::Connect(session->Display());
//     EXPECT_EQ(source->DragOnto(window, x, y, "file:///tmp/a.wav\r\n"), DragOutcome::Dropped);
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

enum class DragOutcome {
    Dropped,  // the target took the drag and finished the drop
    Refused,  // the target did not take the drag, or the drop; nothing was dropped
    Failed,   // no answer in time, or a target that takes no XDND
};

class XDragSource {
public:
    // Null when the display does not answer.
    static std::unique_ptr<XDragSource> Connect(const std::string& display);
    ~XDragSource();
    XDragSource(const XDragSource&) = delete;
    XDragSource& operator=(const XDragSource&) = delete;

    // Drags `uriList` (lines ending in CR LF) from a new source window over the top-level
    // window `target` (its X window, which says it takes XDND) to the point (x, y) of the
    // screen and drops it there when the target takes it, answering the target's requests for
    // the data until it has finished and asked no more for a while. A window of its own for
    // each drag keeps a late answer to one drag from passing for an answer to the next.
    DragOutcome DragOnto(uint32_t target, int x, int y, const std::string& uriList,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    explicit XDragSource(xcb_connection_t* connection);
    struct Drag;

    xcb_connection_t* connection;
    std::map<std::string, xcb_atom_t> atoms;
};
