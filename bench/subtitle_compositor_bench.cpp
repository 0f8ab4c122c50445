// What drawing subtitles costs the window's thread for each picture of a 1080p film in full
// screen: a two-line SubRip line laid out by libass (when it first shows, and after any
// change of size), the same line on the pictures that follow (libass reports no change and
// the scene is kept), and a picture without a line. Setting the track up (fontconfig's fonts)
// is not timed.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/media/subtitles/subtitle_compositor.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr REFERENCE_TIME kSecond = UNITS;

SubtitleCompositor& Compositor() {
    static SubtitleCompositor compositor(nullptr);
    static const bool ready = [] {
        const std::string line = "The wind is rising, and the night is long;\nwe will not be home before the morning.";
        SubtitleFormat format;
        format.codec = "subrip";
        compositor.SetFormat(format);
        compositor.AddPacket(reinterpret_cast<const uint8_t*>(line.data()), line.size(), kSecond, 1000 * kSecond);
        return true;
    }();
    static_cast<void>(ready);
    return compositor;
}

// Every picture another width, so that libass lays the line out again.
void BM_LineLaidOut(benchmark::State& state) {
    SubtitleCompositor& compositor = Compositor();
    int width = kWidth;
    for (auto _ : state) {
        width = width == kWidth ? kWidth - 2 : kWidth;
        benchmark::DoNotOptimize(compositor.SceneAt(2 * kSecond, kWidth, kHeight, width, kHeight).images.size());
    }
}
BENCHMARK(BM_LineLaidOut)->Unit(benchmark::kMicrosecond);

void BM_SameLineNextPicture(benchmark::State& state) {
    SubtitleCompositor& compositor = Compositor();
    REFERENCE_TIME time = 2 * kSecond;
    for (auto _ : state) {
        time += kSecond / 25;
        benchmark::DoNotOptimize(compositor.SceneAt(time, kWidth, kHeight, kWidth, kHeight).images.size());
    }
}
BENCHMARK(BM_SameLineNextPicture)->Unit(benchmark::kMicrosecond);

void BM_NoLine(benchmark::State& state) {
    SubtitleCompositor& compositor = Compositor();
    for (auto _ : state) benchmark::DoNotOptimize(compositor.SceneAt(0, kWidth, kHeight, kWidth, kHeight).images.size());
}
BENCHMARK(BM_NoLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
