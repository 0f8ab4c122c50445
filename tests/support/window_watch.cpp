/*
 * Compares window rectangles and polls an XClient until a window settles, escapes another or
 * appears. Both rest watchers restart a clock whenever the outer rectangle changes and finish once
 * it has run longer than kRest.
 */
#include "tests/support/window_watch.h"

#include <algorithm>

#include "tests/support/wait_until.h"

namespace {

constexpr auto kRest = std::chrono::milliseconds(400);

// An unknown rectangle becomes an empty one, so a vanished window counts as a change like any
// other.
XRect Outer(XClient& client, uint32_t window) { return client.OuterRect(window).value_or(XRect{}); }

}  // namespace

// Widening the first factor makes the product 64-bit.
int64_t Area(const XRect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

int64_t Overlap(const XRect& a, const XRect& b) {
    const int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides are tested because two negative ones would multiply to a positive area.
    // Rectangles that only touch overlap by 0.
    return width > 0 && height > 0 ? width * height : 0;
}

bool Inside(const XRect& inner, const XRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

XRect SettledOuterRect(XClient& client, uint32_t window, std::chrono::milliseconds timeout) {
    XRect last = Outer(client, window);
    auto since = std::chrono::steady_clock::now();
    WaitUntil(
        [&] {
            const XRect now = Outer(client, window);
            if (!(now == last)) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since > kRest;
        },
        timeout);
    return last;
}

Escape WatchEscape(XClient& client, uint32_t window, const XRect& from, const XRect& covering,
                   std::chrono::milliseconds timeout) {
    Escape escape;
    // Starting with from means a move made before the first poll is recorded too.
    escape.seen = {from};
    auto still = std::chrono::steady_clock::now();
    escape.landed = WaitUntil(
        [&] {
            const XRect now = Outer(client, window);
            if (!(now == escape.seen.back())) {
                escape.seen.push_back(now);
                still = std::chrono::steady_clock::now();
            }
            // The area test is needed because an empty rectangle overlaps nothing and would pass
            // as clear.
            return Area(now) > 0 && Overlap(now, covering) == 0 && std::chrono::steady_clock::now() - still > kRest;
        },
        timeout);
    return escape;
}

uint32_t WaitForMainWindow(XClient& client, const std::string& caption, uint32_t except) {
    uint32_t window = 0;
    WaitUntil([&] {
        for (uint32_t listed : client.Stacking()) {
            // The loop runs on after a match, so the topmost of several matches wins, as the list
            // goes from bottom to top.
            if (listed != except && client.IsViewable(listed) && client.Caption(listed) == caption) window = listed;
        }
        return window != 0;
    });
    return window;
}
