// Values read from the X server and kept between their changes (XChangeWatch): one window's,
// or one for each of many windows. GUI thread only.
#pragma once

#include <initializer_list>
#include <iterator>
#include <unordered_map>

#include "platform/win32/x11/x_connection.h"

template <class Value>
class XKeptValue {
public:
    // The value of `window` as last read while none of `atoms` of the window changed since;
    // otherwise read anew with `read`, which returns it.
    template <class Read>
    const Value& Get(XConnection& x, xcb_window_t window, std::initializer_list<xcb_atom_t> atoms, Read read) {
        XChangeWatch& watch = x.Changes();
        watch.Watch(x.Raw(), x.Root(), window);
        const XChangeWatch::Stamp now = watch.CatchUp(x.Raw());
        if (!taken || watch.ChangedSince(window, atoms, readAt)) {
            value = read();
            readAt = now;
            taken = true;
        }
        return value;
    }

private:
    bool taken = false;
    XChangeWatch::Stamp readAt = 0;
    Value value{};
};

template <class Value>
class XKeptValues {
public:
    // As XKeptValue::Get for each window apart; what was kept for destroyed windows goes.
    template <class Read>
    const Value& Get(XConnection& x, xcb_window_t window, std::initializer_list<xcb_atom_t> atoms, Read read) {
        if (values.count(window) == 0) {
            for (auto entry = values.begin(); entry != values.end();) {
                entry = x.Changes().Watching(entry->first) ? std::next(entry) : values.erase(entry);
            }
        }
        return values[window].Get(x, window, atoms, read);
    }

private:
    std::unordered_map<xcb_window_t, XKeptValue<Value>> values;
};
