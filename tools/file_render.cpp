/*
 * Renders one media file's sound through the amplifier into an audio file. RenderToFile checks the
 * output name, opens a ReplacingFile, builds and connects the graph, and WriteToEnd then runs it
 * while watching events and the renderer's written time. The output is committed only once the
 * graph has reported completion and CheckDecodedSound has passed. An unknown output type, or an
 * output that is the input, returns 2; the other failures return 1.
 */
#include "tools/file_render.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "amplifier/add_amplifier.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/crt/path_text.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/control.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/dshow/graph.h"
#include "platform/dshow/seeking.h"
#include "platform/media/audio_file/audio_file_renderer.h"
#include "platform/media/graph/render_failure.h"
#include "platform/media/source/media_source.h"
#include "tools/audio_track.h"
#include "tools/progress_line.h"
#include "tools/render_help.h"
#include "tools/replacing_file.h"
#include "tools/sound_decoded.h"

namespace {

// Writing that makes no progress for this long has stalled.
constexpr auto kStallLimit = std::chrono::seconds(15);
// The progress line is redrawn four times a second.
constexpr LONG kProgressMs = 250;

// Returns 1, the exit status, so that callers can report and leave in one statement.
int Fail(const char* name, const std::string& reason) {
    std::fprintf(stderr, "lumora-render: %s: %s\n", name, reason.c_str());
    return 1;
}

// Null when the filter has no such pin; ConnectSound relies on this to detect a source without
// sound.
ComPtr<IPin> PinOf(IBaseFilter* filter, LPCWSTR id) {
    ComPtr<IPin> pin;
    if (FAILED(filter->FindPin(id, pin.Put()))) pin.Reset();
    return pin;
}

// The amplifier, the file's source and the renderer, connected source -> amplifier ->
// renderer; the source's video output stays unconnected, so it is never decoded.
struct FileGraph {
    ComPtr<IGraphBuilder> graph;
    ComPtr<IBaseFilter> amplifier;
    ComPtr<IBaseFilter> source;
};

HRESULT StartGraph(FileGraph* built) {
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, built->graph.PutVoid());
    return AddAmplifier(built->graph.Get(), built->amplifier.Put());
}

HRESULT ConnectSound(const FileGraph& built, IBaseFilter* renderer) {
    const ComPtr<IPin> sound = PinOf(built.source.Get(), u"Audio");
    const ComPtr<IPin> amplifierIn = PinOf(built.amplifier.Get(), u"In");
    const ComPtr<IPin> amplifierOut = PinOf(built.amplifier.Get(), u"Out");
    const ComPtr<IPin> rendererIn = PinOf(renderer, u"In");
    if (!sound) return VFW_E_CANNOT_RENDER;
    // ConnectDirect puts no converting filter in between, so each pair of pins has to agree on a
    // format by itself.
    RETURN_IF_FAILED(built.graph->ConnectDirect(sound.Get(), amplifierIn.Get(), nullptr));
    return built.graph->ConnectDirect(amplifierOut.Get(), rendererIn.Get(), nullptr);
}

// Whether both names lead to one file (by links of either kind).
bool SameFile(const char* a, const char* b) {
    // stat follows symbolic links, and hard links share device and inode. An output that does not
    // exist yet fails stat and so counts as a different file.
    struct stat first {};
    struct stat second {};
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

double DurationOf(IGraphBuilder* graph) {
    ComPtr<IMediaPosition> position;
    REFTIME duration = 0;
    if (FAILED(graph->QueryInterface(IID_IMediaPosition, position.PutVoid())) || FAILED(position->get_Duration(&duration))) return 0;
    return duration;
}

enum class WriteOutcome { Ended, Aborted, Stalled };

// Runs to EC_COMPLETE or an abort, or until nothing more is written for 15 s, redrawing the
// progress line.
WriteOutcome WriteToEnd(IGraphBuilder* graph, AudioFileRenderer* renderer) {
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEventEx> events;
    graph->QueryInterface(IID_IMediaControl, control.PutVoid());
    graph->QueryInterface(IID_IMediaEventEx, events.PutVoid());
    ProgressLine progress(DurationOf(graph));
    if (FAILED(control->Run())) return WriteOutcome::Aborted;
    // Differs from a first written time of 0, so the first look counts as movement. From then on
    // only a change in written time, not an event, restarts the stall clock.
    REFERENCE_TIME written = -1;
    auto moved = std::chrono::steady_clock::now();
    for (;;) {
        LONG code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        // Waits at most 250 ms; a timeout is a failed call too and just falls through to the
        // progress check.
        if (SUCCEEDED(events->GetEvent(&code, &first, &second, kProgressMs))) {
            // Parameters are freed before the exits below, so no path leaks them; code is a plain
            // number and stays usable.
            events->FreeEventParams(code, first, second);
            if (code == EC_COMPLETE) break;
            if (code == EC_USERABORT || code == EC_ERRORABORT) return WriteOutcome::Aborted;
        }
        const REFERENCE_TIME now = renderer->WrittenTime();
        if (now != written) {
            written = now;
            moved = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - moved > kStallLimit) {
            return WriteOutcome::Stalled;
        }
        // Reference time counts units of 100 ns: 25,000,000 shows as 2.5 s.
        progress.Show(static_cast<double>(now) / UNITS);
    }
    control->Stop();
    return WriteOutcome::Ended;
}

std::string Described(const AudioFileType& type, const AudioEncoding& encoding) {
    std::string text = type.name;
    if (type.kind == AudioFileKind::Wave) {
        const bool isFloat = encoding.sampleFormat == AV_SAMPLE_FMT_FLT;
        // The four bytes of AV_SAMPLE_FMT_FLT read "32-bit float"; a two-byte integer format reads
        // "16-bit PCM".
        text += ", " + std::to_string(av_get_bytes_per_sample(encoding.sampleFormat) * 8) + (isFloat ? "-bit float" : "-bit PCM");
    } else if (type.kind == AudioFileKind::Flac) {
        // FLAC samples of 24 bits travel in a 32-bit sample format, so the depth comes from
        // bitsPerRawSample instead.
        text += encoding.bitsPerRawSample == 24 ? ", 24-bit" : ", 16-bit";
    }
    return text + ", " + std::to_string(encoding.sampleRate) + " Hz, " + std::to_string(encoding.layout.nb_channels) + " channels";
}

std::string LoudnessText(const std::optional<double>& loudness) {
    if (!loudness) return "loudness not measured";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f LUFS", *loudness);
    return text;
}

void PrintSummary(const char* output, const AudioFileType& type, const AudioFileSummary& summary, const std::string& track) {
    // Peaks are linear with 1.0 as full scale: 0.5 prints as -6.0 dBFS, and total silence, 0, as
    // minus infinity.
    std::printf("Wrote %s: %s, %.3f s, peak %.1f dBFS, true peak %.1f dBTP, %s%s\n", output,
                Described(type, summary.encoding).c_str(), static_cast<double>(summary.length) / UNITS,
                20.0 * std::log10(summary.peak), 20.0 * std::log10(summary.truePeak), LoudnessText(summary.loudness).c_str(),
                track.c_str());
}

}  // namespace

int RenderToFile(const char* input, const char* output, bool overwrite, int audioTrack) {
    const AudioFileType* type = AudioFileTypeOfName(output);
    if (type == nullptr) {
        std::fprintf(stderr, "lumora-render: %s: the name must end in .wav, .flac, .ogg, .opus, .mp3 or .m4a\n%s", output, kRenderUsage);
        return 2;
    }
    // Has to come before Create, because with overwrite set the input itself would be the file to
    // replace.
    if (SameFile(input, output)) {
        std::fprintf(stderr, "lumora-render: %s: is the file being read; the input is never overwritten\n", output);
        return 2;
    }
    // Past a file-size limit a write must fail with a reason, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Declared before the graph and the renderer, so it is destroyed after them; the renderer is
    // given its descriptor.
    std::unique_ptr<ReplacingFile> file;
    std::string reason;
    if (!ReplacingFile::Create(output, overwrite, &file, &reason)) return Fail(output, reason);
    FileGraph built;
    if (FAILED(StartGraph(&built))) return Fail(input, kEngineSetupFailure);
    const HRESULT opened = CreateMediaSource(WideFromPathBytes(input).c_str(), built.source.Put());
    if (FAILED(opened)) return Fail(input, RenderFailureReason(opened));
    built.graph->AddFilter(built.source.Get(), WideFromPathBytes(input).c_str());
    // Must run before ConnectSound, which settles the format of the connection. ChooseAudioTrack
    // has already printed the reason, so only the status is returned.
    if (audioTrack != 0 && !ChooseAudioTrack(built.source.Get(), audioTrack, input)) return 1;
    ComPtr<AudioFileRenderer> renderer;
    AudioFileRenderer::Create(AudioFileTarget{file->Descriptor(), type, MediaSourceTags(built.source.Get())}, &renderer);
    built.graph->AddFilter(renderer.Get(), u"Audio File Renderer");
    if (FAILED(ConnectSound(built, renderer.Get()))) return Fail(input, "the file has no sound that can be written");
    const WriteOutcome outcome = WriteToEnd(built.graph.Get(), renderer.Get());
    if (outcome != WriteOutcome::Ended) {
        // The renderer's own reason comes first and is reported against the output; without one,
        // the input is named with how the run ended.
        const std::string failure = renderer->Failure();
        if (!failure.empty()) return Fail(output, "cannot be written: " + failure);
        return Fail(input, outcome == WriteOutcome::Stalled ? "writing stopped making progress" : "writing stopped before the end");
    }
    const AudioFileSummary summary = renderer->Summary();
    // Comes before Commit, so a failed check returns without committing the output.
    if (!CheckDecodedSound(built.graph.Get(), input)) return 1;
    if (!file->Commit(&reason)) return Fail(output, reason);
    PrintSummary(output, *type, summary, AudioTrackText(built.graph.Get()));
    return 0;
}
