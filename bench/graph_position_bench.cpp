// What one position query costs the players, which ask it on every tick: the graph's
// IMediaPosition::get_CurrentPosition on the player's graph (the amplifier, then the file
// rendered), for a sound file and for a file with pictures. Beside the time, the heap
// allocations per query, counted by this program's own operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "amplifier/add_amplifier.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"

namespace {

std::atomic<long long> allocations{0};

void CurrentPosition(benchmark::State& state, MediaRecipe recipe) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MediaRuntime runtime;
    ScratchDirectory scratch;
    const std::string path = scratch.File("media." + recipe.container);
    std::string error;
    if (!WriteTestMedia(path, recipe, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ComPtr<IGraphBuilder> graph = NewGraph();
    ComPtr<IBaseFilter> amplifier;
    AddAmplifier(graph.Get(), amplifier.Put());
    ComPtr<IMediaPosition> position;
    if (FAILED(graph->RenderFile(std::u16string(path.begin(), path.end()).c_str(), nullptr)) ||
        FAILED(graph.As(IID_IMediaPosition, &position))) {
        state.SkipWithError("the file does not render");
        return;
    }
    REFTIME now = 0;
    const long long before = allocations.load();
    for (auto _ : state) {
        position->get_CurrentPosition(&now);
        benchmark::DoNotOptimize(now);
    }
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                       static_cast<double>(state.iterations()));
}

BENCHMARK_CAPTURE(CurrentPosition, sound, AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 1.0));
BENCHMARK_CAPTURE(CurrentPosition, sound_and_pictures, [] {
    MediaRecipe recipe = AudioRecipe("mp4", "aac", "", 44100, 2, 1.0);
    recipe.withVideo = true;
    return recipe;
}());

}  // namespace

// Kept out of line: inlined, the compiler would take the pair for a new freed with free().
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

BENCHMARK_MAIN();
