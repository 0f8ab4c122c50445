#include "app/covered_window_escape.h"

#include <algorithm>

#include "app/cover_measure.h"
#include "app/player_state.h"
#include "platform/crt/random.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/geometry.h"

namespace {

// The candidate under construction: its left and top edges and its size.
struct Candidate {
    int32_t left, top, width, height;
};

int32_t Width(const RECT& rect) { return rect.right - rect.left; }
int32_t Height(const RECT& rect) { return rect.bottom - rect.top; }
int32_t Draw() { return crt::rand(); }

bool GateIsClosed() {
    if (!IsWindowVisible(player.mainWindow)) return true;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(player.mainWindow, &placement)) return true;
    const UINT state = placement.showCmd;
    return state == SW_SHOWMINIMIZED || state == SW_SHOWMAXIMIZED || state == SW_MINIMIZE || state == SW_FORCEMINIMIZE;
}

// A band at one edge of the free room: 3 pixels, a third, two thirds or all of it.
int32_t JumpToEdge(int32_t areaStart, int32_t areaEnd, int32_t size, int32_t room) {
    const int32_t q = Draw() % 4;
    const int32_t span = std::max(q * room / 3, 3);
    if (Draw() % 2 == 0) return areaEnd - size - span + 1 + Draw() % span;
    return areaStart + Draw() % span;
}

// A random shift of about half a step either way, at most a tenth of the free room; within
// half a step of the nearer edge the window is set down within one step of that edge.
int32_t Nudge(int32_t start, int32_t areaStart, int32_t areaEnd, int32_t size, int32_t room) {
    const int32_t step = std::max((Draw() % 100) * (room / 10) / 99, 3);
    const int32_t half = step / 2;
    const int32_t nearGap = start - areaStart;
    const int32_t farGap = areaEnd - (start + size);
    if (nearGap < farGap) {
        if (nearGap <= half) return areaStart + Draw() % step;
        return start - half + Draw() % step;
    }
    if (farGap <= half) return areaEnd - size - step + 1 + Draw() % step;
    return start - half + Draw() % step;
}

int32_t MoveAlongAxis(int32_t start, int32_t areaStart, int32_t areaEnd, int32_t size) {
    const int32_t room = areaEnd - areaStart - size;
    if (Draw() % 2 == 1) return JumpToEdge(areaStart, areaEnd, size, room);
    return Nudge(start, areaStart, areaEnd, size, room);
}

// Cuts the spare margins away around the video, or shrinks one side by a tenth of the
// excess cover.
void Trim(Candidate* c, int64_t cover, const SpareMargins& spare) {
    if (spare.width + spare.height > 0) {
        c->left += (spare.width + Draw() % 2) / 2;
        c->width -= spare.width;
        c->top += (spare.height + Draw() % 2) / 2;
        c->height -= spare.height;
        return;
    }
    // Only a window of positive area is ever lightly covered, so neither division is by zero.
    const int64_t w = c->width;
    const int64_t h = c->height;
    if (Draw() % 2 == 0) {
        const int64_t d = ((10 - w) * h + cover - 1) / (10 * h);
        c->left += static_cast<int32_t>(Draw() % (d + 1));
        c->width -= static_cast<int32_t>(d);
    } else {
        const int64_t d = ((10 - h) * w + cover - 1) / (10 * w);
        c->top += static_cast<int32_t>(Draw() % (d + 1));
        c->height -= static_cast<int32_t>(d);
    }
}

void BuildEscape(Candidate* c, int64_t cover, const RECT& workArea, const SpareMargins& spare) {
    const int32_t axis = Draw() % 3;
    if (axis == 0 || axis == 2) c->left = MoveAlongAxis(c->left, workArea.left, workArea.right, c->width);
    if (axis == 0 || axis == 1) c->top = MoveAlongAxis(c->top, workArea.top, workArea.bottom, c->height);
    const int64_t area = int64_t{c->width} * c->height;
    if (area * 101 / 100 < cover && cover < 2 * area && Draw() % 2 == 1) Trim(c, cover, spare);
}

// Widens (or heightens) by d, moving the near edge out by at least what keeps the far edge
// inside the work area and at most what the room and d allow.
void GrowSide(int32_t* start, int32_t* size, int32_t areaStart, int32_t areaEnd, int64_t d64) {
    const auto d = static_cast<int32_t>(std::max<int64_t>(d64, 1));
    const int32_t room = *start - areaStart;
    *size += d;
    int32_t move = std::min(d, room);
    const int32_t over = std::max(*start + *size - areaEnd, 0);
    move = std::max(move, over);
    *start -= over + Draw() % (move - over + 1);
    *start = std::max(*start, areaStart);
}

// False when the window already has its home size (no candidate).
bool BuildGrowBack(Candidate* c, const RECT& workArea, const SpareMargins& spare) {
    const int64_t hw = Width(player.homeRect);
    const int64_t hh = Height(player.homeRect);
    const bool widthShort = hw > c->width;
    const bool heightShort = hh > c->height;
    if (!widthShort && !heightShort) return false;
    // The step divides by the home size, which repeated shrinking at start can bring to 0.
    if (hw == 0 || hh == 0) return false;
    bool growHeight = spare.width + spare.height > 0 ? spare.height <= 0 : Draw() % 2 == 1;
    if (growHeight ? !heightShort : !widthShort) growHeight = !growHeight;
    const int64_t missing = hw * hh - int64_t{c->width} * c->height;
    if (growHeight) {
        GrowSide(&c->top, &c->height, workArea.top, workArea.bottom, missing / (10 * hw));
    } else {
        GrowSide(&c->left, &c->width, workArea.left, workArea.right, missing / (10 * hh));
    }
    return true;
}

void CloseCandidate(const Candidate& c, const RECT& workArea) {
    const int32_t width = std::min(c.width, Width(workArea));
    const int32_t height = std::min(c.height, Height(workArea));
    player.probeRect = {c.left, c.top, c.left + width, c.top + height};
}

// The candidate's cover, or −1 for a grow-back adopted without measuring; the current cover
// when there is no candidate.
int64_t TryCandidate(int64_t cover) {
    const RECT& target = player.targetRect;
    Candidate c = {target.left, target.top, Width(target), Height(target)};
    const RECT workArea = ReadWorkArea();
    const SpareMargins spare = ComputeSpareMargins(c.width, c.height);
    if (cover > int64_t{c.width} * c.height) {
        BuildEscape(&c, cover, workArea, spare);
        CloseCandidate(c, workArea);
        return MeasureCover();
    }
    if (!BuildGrowBack(&c, workArea, spare)) return cover;
    CloseCandidate(c, workArea);
    return -1;
}

void Glide() {
    RECT current = {};
    GetWindowRect(player.mainWindow, &current);
    if (player.glideStep >= 10) {
        // Takes over whatever size or position the window system made of the last move.
        player.targetRect = current;
        player.glideStep = 0;
        return;
    }
    const RECT next = GlideRect(current, player.targetRect, ++player.glideStep);
    MoveWindow(player.mainWindow, next.left, next.top, Width(next), Height(next), TRUE);
}

}  // namespace

SpareMargins ComputeSpareMargins(int32_t width, int32_t height) {
    if (!player.hasVideo) return {0, 0};
    const int32_t cw = width - 2 * GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXVSCROLL);
    const int32_t ch = height - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION) - 3 * player.rowHeight;
    const double fx = static_cast<double>(cw) / player.videoWidth;
    const double fy = static_cast<double>(ch) / player.videoHeight;
    if (fx > fy) return {cw - static_cast<int32_t>(player.videoWidth * fy + 0.5), 0};
    return {0, ch - static_cast<int32_t>(player.videoHeight * fx + 0.5)};
}

RECT GlideRect(const RECT& current, const RECT& target, int32_t k) {
    const int32_t left = current.left + k * (target.left - current.left) / 10;
    const int32_t top = current.top + k * (target.top - current.top) / 10;
    const int32_t width = Width(current) + k * (Width(target) - Width(current)) / 10;
    const int32_t height = Height(current) + k * (Height(target) - Height(current)) / 10;
    return {left, top, left + width, top + height};
}

void EscapeStep() {
    if (GateIsClosed()) return;
    if (GetActiveWindow() != nullptr) {
        GetWindowRect(player.mainWindow, &player.targetRect);
        return;
    }
    player.probeRect = player.targetRect;
    const int64_t cover = MeasureCover();
    if (TryCandidate(cover) < cover) {
        player.targetRect = player.probeRect;
        player.glideStep = 0;
    }
    Glide();
}
