// A player's window as the placement tests watch it through an independent X client: the
// arithmetic of its rectangles, and waits for it to come to rest.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/x_client.h"

int64_t Area(const XRect& r);
int64_t Overlap(const XRect& a, const XRect& b);
bool Inside(const XRect& inner, const XRect& outer);

// The window's outer rectangle (empty when unknown) once it has not changed for 400 ms, or
// as it stands after `timeout`.
XRect SettledOuterRect(XClient& client, uint32_t window,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));

// The player's main window beside its full-screen video `except`: a viewable window captioned
// `caption` that is not `except`; 0 when none shows within the wait.
uint32_t WaitForMainWindow(XClient& client, const std::string& caption, uint32_t except);

struct Escape {
    bool landed = false;           // clear of the covering window and at rest for 400 ms
    std::vector<XRect> seen;       // every outer rectangle it passed through, the last where it is
};

// Watches the window, from `from`, until it stands clear of `covering` and has rested for
// 400 ms, or `timeout` passes.
Escape WatchEscape(XClient& client, uint32_t window, const XRect& from, const XRect& covering,
                   std::chrono::milliseconds timeout);
