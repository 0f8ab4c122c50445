/*
 * Sets up the process for playing media graphs and measures the sound that came out. MediaRuntime
 * has to be alive before NewGraph is called and until the graph is released, and UseDiskAudio has
 * to come before SDL opens its audio. The measuring functions work on raw bytes in whole frames of
 * `frameBytes`, which must not be 0; a frame is silent when all its bytes equal `silence`, and a
 * partial frame at the end is ignored.
 */
#include "tests/support/graph_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/media_type_record.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/wave_format.h"
#include "platform/media/graph/media_classes.h"

// Changes the environment of the whole process, replacing values already set.
void UseDiskAudio(const std::string& path) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
}

// Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it turns into a
// failed write with EFBIG. So the signal is dealt with before the limit is set.
FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is changed. An unprivileged process could not raise a lowered hard limit
    // again.
    const rlimit limit{bytes, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    // The limit goes back first, so that the old handler never meets the lowered one.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
}

MediaRuntime::MediaRuntime() {
    CoInitialize(nullptr);
    RegisterMediaClasses();
}

MediaRuntime::~MediaRuntime() { CoUninitialize(); }

ComPtr<IGraphBuilder> NewGraph() {
    ComPtr<IGraphBuilder> graph;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.PutVoid());
    return graph;
}

// Events with other codes are taken off the queue and lost to later calls. The timeout holds for
// each event, so a run of others can make the whole wait longer than timeoutMs.
bool WaitForEvent(IGraphBuilder* graph, LONG code, LONG timeoutMs) {
    ComPtr<IMediaEventEx> events;
    if (FAILED(graph->QueryInterface(IID_IMediaEventEx, events.PutVoid()))) return false;
    LONG got = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    while (SUCCEEDED(events->GetEvent(&got, &first, &second, timeoutMs))) {
        // Each event received must have its parameters freed, wanted or not.
        events->FreeEventParams(got, first, second);
        if (got == code) return true;
    }
    return false;
}

namespace {

bool SilentFrame(const std::vector<uint8_t>& bytes, size_t frame, size_t frameBytes, uint8_t silence) {
    const auto at = bytes.begin() + static_cast<ptrdiff_t>(frame * frameBytes);
    return std::all_of(at, at + static_cast<ptrdiff_t>(frameBytes), [&](uint8_t b) { return b == silence; });
}

bool SameFrame(const std::vector<uint8_t>& a, size_t frameA, const std::vector<uint8_t>& b, size_t frameB, size_t frameBytes) {
    return std::equal(a.begin() + static_cast<ptrdiff_t>(frameA * frameBytes), a.begin() + static_cast<ptrdiff_t>((frameA + 1) * frameBytes),
                      b.begin() + static_cast<ptrdiff_t>(frameB * frameBytes));
}

}  // namespace

// When all is silence, returns the number of whole frames.
size_t FirstSoundingFrame(const std::vector<uint8_t>& bytes, size_t frameBytes, uint8_t silence) {
    size_t first = 0;
    while (first < bytes.size() / frameBytes && SilentFrame(bytes, first, frameBytes, silence)) ++first;
    return first;
}

std::vector<uint8_t> SoundingPart(const std::vector<uint8_t>& bytes, size_t frameBytes, uint8_t silence) {
    const size_t first = FirstSoundingFrame(bytes, frameBytes, silence);
    // One past the last sounding frame. It never goes below `first`, so pure silence gives an
    // empty result.
    size_t last = bytes.size() / frameBytes;
    while (last > first && SilentFrame(bytes, last - 1, frameBytes, silence)) --last;
    return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(first * frameBytes),
                                bytes.begin() + static_cast<ptrdiff_t>(last * frameBytes));
}

// Picks whichever start is nearer, on time or one period late. With 1.0 expected and a period of
// 0.02, heard at 1.015 gives 0.02, at 1.008 gives 0; a tie gives 0.
double PausedLeadIn(double heard, double expected, double periodSeconds) {
    const bool oneLate = std::abs(heard - expected - periodSeconds) < std::abs(heard - expected);
    return oneLate ? periodSeconds : 0.0;
}

// Matches frames from both ends, and what is left between is the difference. Wanted A B C D and
// heard A B 0 0 C D share two at each end, leaving 2 played frames, 0 expected, silent.
SilentStretch OneSilentStretch(const std::vector<uint8_t>& played, const std::vector<uint8_t>& expected, size_t frameBytes,
                               uint8_t silence) {
    const std::vector<uint8_t> heard = SoundingPart(played, frameBytes, silence);
    const std::vector<uint8_t> wanted = SoundingPart(expected, frameBytes, silence);
    const size_t heardFrames = heard.size() / frameBytes;
    const size_t wantedFrames = wanted.size() / frameBytes;
    const size_t shared = std::min(heardFrames, wantedFrames);
    size_t start = 0;
    while (start < shared && SameFrame(heard, start, wanted, start, frameBytes)) ++start;
    // Bounded by start + end, so that no frame is matched from both ends.
    size_t end = 0;
    while (start + end < shared && SameFrame(heard, heardFrames - 1 - end, wanted, wantedFrames - 1 - end, frameBytes)) ++end;
    SilentStretch stretch;
    stretch.sharedStart = start;
    stretch.playedFrames = heardFrames - start - end;
    stretch.expectedFrames = wantedFrames - start - end;
    // Stays true when no played frames are left over.
    stretch.silent = true;
    for (size_t frame = start; frame < heardFrames - end; ++frame) stretch.silent = stretch.silent && SilentFrame(heard, frame, frameBytes, silence);
    return stretch;
}

// Silence before the first sound and after the last does not count: 0 5 0 0 7 0 gives 2.
size_t LongestInnerSilence(const std::vector<uint8_t>& bytes, size_t frameBytes, uint8_t silence) {
    const size_t frames = bytes.size() / frameBytes;
    const auto silent = [&](size_t frame) { return SilentFrame(bytes, frame, frameBytes, silence); };
    size_t first = 0;
    while (first < frames && silent(first)) ++first;
    size_t last = frames;
    while (last > first && silent(last - 1)) --last;
    size_t longest = 0;
    size_t run = 0;
    for (size_t frame = first; frame < last; ++frame) {
        run = silent(frame) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// Finds the renderer and its pin by name, so the graph must use just these names. The outputs are
// written only on success.
bool RendererInputType(IGraphBuilder* graph, int* bitsPerSample, int* formatTag, int* channels, int* rate) {
    ComPtr<IBaseFilter> renderer;
    if (FAILED(graph->FindFilterByName(u"Audio Renderer", renderer.Put()))) return false;
    ComPtr<IPin> input;
    if (FAILED(renderer->FindPin(u"In", input.Put()))) return false;
    MediaTypeRecord type;
    if (FAILED(input->ConnectionMediaType(&type)) || type.cbFormat < WAVEFORMAT_MIN_SIZE) return false;
    // Zeroed because only the minimum size is copied; a format block may lack the fields at the
    // end.
    WAVEFORMATEX wave{};
    std::memcpy(&wave, type.pbFormat, WAVEFORMAT_MIN_SIZE);
    *bitsPerSample = wave.wBitsPerSample;
    *formatTag = wave.wFormatTag;
    *channels = wave.nChannels;
    *rate = static_cast<int>(wave.nSamplesPerSec);
    return true;
}
