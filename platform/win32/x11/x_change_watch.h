// The changes the X server tells of on the layer's connection, so that a value read from the
// server can be kept until it changes instead of being asked for again on every call (the
// covered-window escape asks the same questions ten times a second). A watched window reports
// every change of its properties and its destruction; the root also reports a new size of the
// screen and RandR's changes of the monitors. Events and replies come in one ordered stream, so
// a change made after a value was read always arrives after it, and a value is kept exactly as
// long as no event after its reading has spoken of it. GUI thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <xcb/xcb.h>

class XChangeWatch {
public:
    // A point in the connection's stream of events.
    using Stamp = uint64_t;
    // Stands, among the root's atoms, for the screen's size and its monitors.
    static constexpr xcb_atom_t kScreenLayout = XCB_ATOM_NONE;

    // Starts watching `window` once; a value of the window read after this call is kept
    // correctly. The root also gets its size and the RandR changes. Sends requests without
    // waiting for anything.
    void Watch(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window);
    // Takes in the events that have arrived, without waiting; returns the stamp of now, for a
    // value read next.
    Stamp CatchUp(xcb_connection_t* connection);
    // Takes in one event read elsewhere on the connection.
    void Note(const xcb_generic_event_t& event);
    // Whether one of `atoms` of `window` may have changed since `since`: true for a window not
    // watched (or destroyed since), and after anything went wrong on the connection.
    bool ChangedSince(xcb_window_t window, std::initializer_list<xcb_atom_t> atoms, Stamp since) const;
    // Whether `window` is watched and not destroyed.
    bool Watching(xcb_window_t window) const { return windows.count(window) != 0; }

private:
    struct Watched {
        Stamp since = 0;
        std::unordered_map<xcb_atom_t, Stamp> changes;
    };

    void Changed(xcb_window_t window, xcb_atom_t atom);
    // RandR's first event code; 0 before the root is watched or without RandR.
    uint8_t randrEvents = 0;
    xcb_window_t rootWindow = XCB_WINDOW_NONE;
    Stamp now = 0;
    Stamp troubleAt = 0;  // the last error of a request or of the connection
    std::unordered_map<xcb_window_t, Watched> windows;
};
