// What the covered-window escape pays per measure: one EnumDesktopWindows over a real X
// desktop (its own Xvfb and openbox) with 20 foreign windows and the player's own window,
// the callback asking IsWindowVisible and GetWindowRect of each window as AddOverlapArea
// does. For comparison, the same questions asked outside an enumeration, where each call
// waits for its own round trip to the server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/desktop.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/windows/message_loop.h"
#include "tests/support/x_client.h"
#include "tests/support/x_session.h"

namespace {

constexpr int kForeignWindows = 20;
HWND ownWindow = nullptr;

// Travels through the callback's LPARAM. The probe stays fixed while `covered` accumulates, so
// each measure has to start by setting it to 0.
struct Measure {
    RECT probe;
    long long covered;
};

// Returns TRUE even for a skipped window, because FALSE would end the enumeration. A window at
// 20,40 to 280,240 shares 80 by 40 with the probe 200,200 to 700,600 and adds 3200. Where windows
// overlap each other, the shared pixels count once per window.
BOOL AddOverlap(HWND window, LPARAM context) {
    auto* measure = reinterpret_cast<Measure*>(context);
    RECT rect{};
    if (!IsWindowVisible(window) || window == ownWindow || !GetWindowRect(window, &rect)) return TRUE;
    const long long width = std::min(rect.right, measure->probe.right) - std::max(rect.left, measure->probe.left);
    const long long height = std::min(rect.bottom, measure->probe.bottom) - std::max(rect.top, measure->probe.top);
    // Both sides must be tested: a window at 900,730 to 1160,930 gives -200 and -130, whose
    // product would add 26000 for a window that does not touch the probe.
    if (width > 0 && height > 0) measure->covered += width * height;
    return TRUE;
}

BOOL Collect(HWND window, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

void CoverMeasure(benchmark::State& state) {
    Measure measure{RECT{200, 200, 700, 600}, 0};
    for (auto _ : state) {
        measure.covered = 0;
        EnumDesktopWindows(GetThreadDesktop(GetCurrentThreadId()), AddOverlap, reinterpret_cast<LPARAM>(&measure));
        benchmark::DoNotOptimize(measure.covered);
    }
}
BENCHMARK(CoverMeasure)->Unit(benchmark::kMicrosecond);

// The handles are gathered once, outside the timed loop, so only the questions about each window
// are measured. AddOverlap is the same function as in CoverMeasure, which keeps the work per
// window equal; the desktop must not change in between, or the list goes stale.
void SameQueriesOneRoundTripEach(benchmark::State& state) {
    std::vector<HWND> windows;
    EnumDesktopWindows(GetThreadDesktop(GetCurrentThreadId()), Collect, reinterpret_cast<LPARAM>(&windows));
    Measure measure{RECT{200, 200, 700, 600}, 0};
    for (auto _ : state) {
        measure.covered = 0;
        for (HWND window : windows) AddOverlap(window, reinterpret_cast<LPARAM>(&measure));
        benchmark::DoNotOptimize(measure.covered);
    }
}
BENCHMARK(SameQueriesOneRoundTripEach)->Unit(benchmark::kMicrosecond);

// Lays the windows out in five columns and four rows. Number 7 is in column 2, row 1, and so
// starts at 460,270. With a width of 260 and a step of 220, neighbours in a row overlap by 40,
// while rows are 30 apart.
bool PopulateDesktop(XClient& client) {
    for (int i = 0; i < kForeignWindows; ++i) {
        const int x = 20 + (i % 5) * 220;
        const int y = 40 + (i / 5) * 230;
        if (client.CreateWindow(XRect{x, y, x + 260, y + 200}, "window " + std::to_string(i)) == 0) return false;
    }
    WNDCLASSEXW record{};
    record.cbSize = sizeof record;
    record.lpfnWndProc = DefWindowProcW;
    record.lpszClassName = u"BenchWindow";
    RegisterClassExW(&record);
    ownWindow = CreateWindowExW(0, u"BenchWindow", u"Lumora", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL, 300, 300,
                                400, 300, nullptr, nullptr, nullptr, nullptr);
    // Also covers a failed class registration, since no window can be created from an unknown
    // class.
    return ownWindow != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<XSession> session = XSession::Start();
    if (!session) {
        std::fprintf(stderr, "bench_desktop_enumeration: %s\n", XSession::LastError().c_str());
        return 1;
    }
    // Comes before PopulateDesktop, which creates the player's window without naming a display;
    // the client is given the display explicitly.
    session->UseAsDefaultDisplay();
    // Must live until the benchmarks are done, because an X server normally destroys a client's
    // windows when it disconnects. Being declared after the session, it is also released before
    // it.
    const std::unique_ptr<XClient> client = XClient::Connect(session->Display());
    if (!client || !PopulateDesktop(*client)) {
        std::fprintf(stderr, "bench_desktop_enumeration: cannot set up the desktop on %s\n",
                     session->Display().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
