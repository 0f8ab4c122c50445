// libFuzzer target: arbitrary bytes as a media file through the media source (its subtitle
// output too), the amplifier and the sample and picture conversions into renderers that drop
// what they get. Whatever
// the bytes, the source must open them or refuse them, and stream to the end or stop, with
// no sanitizer report and no hang (libFuzzer's -timeout catches one).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "amplifier/add_amplifier.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/control.h"
#include "platform/dshow/graph.h"
#include "platform/media/graph/detail/graph_pins.h"
#include "platform/media/graph/media_classes.h"
#include "platform/media/source/media_source.h"
#include "tests/fuzz/null_renderer.h"

namespace {

// What streams longer than this is still going fine; the input is then stopped.
constexpr auto kMostPerInput = std::chrono::seconds(5);

// One file per process, rewritten for every input: the source opens only regular files.
const std::string& InputPath() {
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lumora-fuzz-XXXXXX";
        const int descriptor = mkstemp(pattern.data());
        if (descriptor >= 0) close(descriptor);
        std::atexit([] { unlink(InputPath().c_str()); });
        return pattern;
    }();
    return path;
}

bool WriteInput(const uint8_t* data, size_t size) {
    const int descriptor = open(InputPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0) return false;
    size_t written = 0;
    while (written < size) {
        const ssize_t step = write(descriptor, data + written, size - written);
        if (step <= 0) break;
        written += static_cast<size_t>(step);
    }
    close(descriptor);
    return written == size;
}

// Connects `output` to a new null renderer in the graph, through the amplifier for audio.
ComPtr<NullRenderer> RenderToNull(IGraphBuilder* graph, IPin* output, IBaseFilter* amplifier) {
    ComPtr<NullRenderer> renderer;
    *renderer.Put() = NullRenderer::Create();
    graph->AddFilter(renderer.Get(), amplifier != nullptr ? u"Null audio" : u"Null video");
    IPin* from = output;
    ComPtr<IPin> amplified;
    if (amplifier != nullptr) {
        const auto inputs = PinsOf(amplifier, PINDIR_INPUT);
        const auto outputs = PinsOf(amplifier, PINDIR_OUTPUT);
        if (inputs.empty() || outputs.empty() || FAILED(graph->ConnectDirect(output, inputs[0].Get(), nullptr))) return {};
        amplified = outputs[0];
        from = amplified.Get();
    }
    if (FAILED(graph->ConnectDirect(from, renderer->Input(), nullptr))) return {};
    return renderer;
}

void Play(const std::u16string& path) {
    ComPtr<IBaseFilter> source;
    if (FAILED(CreateMediaSource(path.c_str(), source.Put()))) return;
    ComPtr<IGraphBuilder> graph;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.PutVoid());
    ComPtr<IBaseFilter> amplifierFilter;
    if (FAILED(AddAmplifier(graph.Get(), amplifierFilter.Put()))) std::abort();
    graph->AddFilter(source.Get(), u"Source");
    std::vector<ComPtr<NullRenderer>> renderers;
    ComPtr<IPin> audio;
    ComPtr<IPin> video;
    ComPtr<IPin> subtitles;
    if (SUCCEEDED(source->FindPin(u"Audio", audio.Put()))) renderers.push_back(RenderToNull(graph.Get(), audio.Get(), amplifierFilter.Get()));
    if (SUCCEEDED(source->FindPin(u"Video", video.Put()))) renderers.push_back(RenderToNull(graph.Get(), video.Get(), nullptr));
    if (SUCCEEDED(source->FindPin(u"Subtitles", subtitles.Put()))) renderers.push_back(RenderToNull(graph.Get(), subtitles.Get(), nullptr));
    ComPtr<IMediaControl> control;
    graph->QueryInterface(IID_IMediaControl, control.PutVoid());
    if (FAILED(control->Run())) return;
    for (const ComPtr<NullRenderer>& renderer : renderers) {
        if (renderer) renderer->WaitForEnd(kMostPerInput);
    }
    control->Stop();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    CoInitialize(nullptr);
    RegisterMediaClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteInput(data, size)) std::abort();
    const std::string& path = InputPath();
    Play(std::u16string(path.begin(), path.end()));
    return 0;
}
