// lumora-render FILE: plays a media file headless through the player's graph (the amplifier
// added first, then the file rendered), to its end, and prints what the player would show:
// the media content, the duration and the audio format. Exits 1 with a message when the file
// cannot be rendered, aborts, stops making progress (the position standing for 15 s), or its
// audio stream could not be decoded. With -o OUT it writes the amplified sound to a file
// instead (file_render.h). The media libraries' own messages show only with -v.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "amplifier/add_amplifier.h"
#include "framework/media_type_record.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/crt/path_text.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/control.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/dshow/graph.h"
#include "platform/dshow/media_content.h"
#include "platform/dshow/seeking.h"
#include "platform/dshow/wave_format.h"
#include "platform/media/graph/library_messages.h"
#include "platform/media/graph/media_classes.h"
#include "platform/media/graph/render_failure.h"
#include "tools/audio_track.h"
#include "tools/file_render.h"
#include "tools/render_help.h"
#include "tools/sound_decoded.h"

namespace {

std::string Narrow(const WCHAR* text) { return PathBytesFromWide(text); }

// The media-content fields of every filter, in the player's order and labels.
void PrintMediaContent(IGraphBuilder* graph) {
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.Put()))) return;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        ComPtr<IAMMediaContent> content;
        if (FAILED(filter.As(IID_IAMMediaContent, &content))) continue;
        for (const MediaContentField& field : kMediaContentFields) {
            BSTR value = nullptr;
            if (FAILED((content.Get()->*field.get)(&value))) continue;
            std::printf("%s: %s\n", Narrow(field.name).c_str(), Narrow(value).c_str());
            SysFreeString(value);
        }
    }
}

// Prints the format the audio renderer plays and returns its sample rate, 0 without audio.
DWORD PrintAudioFormat(IGraphBuilder* graph) {
    ComPtr<IBaseFilter> renderer;
    ComPtr<IPin> input;
    MediaTypeRecord type;
    if (FAILED(graph->FindFilterByName(u"Audio Renderer", renderer.Put())) || FAILED(renderer->FindPin(u"In", input.Put())) ||
        FAILED(input->ConnectionMediaType(&type)) || type.cbFormat < WAVEFORMAT_MIN_SIZE) {
        std::printf("Audio: none\n");
        return 0;
    }
    WAVEFORMATEX wave{};
    std::memcpy(&wave, type.pbFormat, WAVEFORMAT_MIN_SIZE);
    std::printf("Audio: %u Hz, %u channels, %u-bit %s%s\n", wave.nSamplesPerSec, wave.nChannels, wave.wBitsPerSample,
                wave.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? "float" : "PCM", AudioTrackText(graph).c_str());
    return wave.nSamplesPerSec;
}

// Headless, the pictures are decoded and timed but shown nowhere.
void PrintVideoFormat(IGraphBuilder* graph) {
    ComPtr<IBasicVideo> video;
    LONG width = 0;
    LONG height = 0;
    if (FAILED(graph->QueryInterface(IID_IBasicVideo, video.PutVoid())) || FAILED(video->get_VideoWidth(&width)) ||
        FAILED(video->get_VideoHeight(&height))) {
        return;
    }
    std::printf("Video: %dx%d, not shown\n", static_cast<int>(width), static_cast<int>(height));
}

enum class PlayOutcome { Ended, Aborted, Stalled };

// Looks at the position about once a second and gives up once it has stood still for 15 s,
// as the windowed player's stall rule does: a stream may outlast the duration its file
// states, or state none. Between looks the player only waits for graph events.
class ProgressWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressWatch(IMediaPosition* position) : position(position), moved(Clock::now()), nextLook(moved + kLookInterval) {}
    // How long an event wait may last before the next look is due, in milliseconds.
    LONG MillisecondsToNextLook() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextLook - Clock::now()).count();
        return static_cast<LONG>(std::max<decltype(left)>(left, 0));
    }
    // Looks at the position when a look is due; false once it has not moved for 15 s. A
    // failed look counts as no movement.
    bool Moving() {
        const Clock::time_point now = Clock::now();
        if (now < nextLook) return true;
        nextLook = now + kLookInterval;
        REFTIME at = last;
        if (position != nullptr) position->get_CurrentPosition(&at);
        if (at != last) {
            last = at;
            moved = now;
        }
        return now - moved < kStallTime;
    }

private:
    static constexpr std::chrono::seconds kLookInterval{1};
    static constexpr std::chrono::seconds kStallTime{15};

    IMediaPosition* position;
    REFTIME last = 0.0;
    Clock::time_point moved;
    Clock::time_point nextLook;
};

// Plays until EC_COMPLETE or an abort, taken as soon as it is queued, or until the position
// stops moving.
PlayOutcome PlayToEnd(IGraphBuilder* graph, IMediaPosition* position) {
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEventEx> events;
    graph->QueryInterface(IID_IMediaControl, control.PutVoid());
    graph->QueryInterface(IID_IMediaEventEx, events.PutVoid());
    if (FAILED(control->Run())) return PlayOutcome::Aborted;
    ProgressWatch watch(position);
    while (watch.Moving()) {
        LONG code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        if (FAILED(events->GetEvent(&code, &first, &second, watch.MillisecondsToNextLook()))) continue;
        events->FreeEventParams(code, first, second);
        if (code == EC_COMPLETE) return PlayOutcome::Ended;
        if (code == EC_USERABORT || code == EC_ERRORABORT) return PlayOutcome::Aborted;
    }
    return PlayOutcome::Stalled;
}

int Render(const char* name) {
    ComPtr<IGraphBuilder> graph;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.PutVoid());
    ComPtr<IBaseFilter> amplifier;
    if (FAILED(AddAmplifier(graph.Get(), amplifier.Put()))) {
        std::fprintf(stderr, "lumora-render: %s\n", kEngineSetupFailure);
        return 1;
    }
    const std::u16string file = WideFromPathBytes(name);
    const HRESULT rendered = graph->RenderFile(file.c_str(), nullptr);
    if (FAILED(rendered)) {
        std::fprintf(stderr, "lumora-render: %s: %s (0x%08X)\n", name, RenderFailureReason(rendered), static_cast<unsigned>(rendered));
        return 1;
    }
    PrintMediaContent(graph.Get());
    ComPtr<IMediaPosition> position;
    graph->QueryInterface(IID_IMediaPosition, position.PutVoid());
    REFTIME duration = 0;
    position->get_Duration(&duration);
    std::printf("Duration: %.3f s\n", duration);
    const DWORD sampleRate = PrintAudioFormat(graph.Get());
    PrintVideoFormat(graph.Get());
    if (rendered == VFW_S_PARTIAL_RENDER) std::printf("Some streams of the file are not played.\n");
    std::fflush(stdout);
    const PlayOutcome outcome = PlayToEnd(graph.Get(), position.Get());
    if (outcome != PlayOutcome::Ended) {
        std::fprintf(stderr, "lumora-render: %s: %s\n", name,
                     outcome == PlayOutcome::Stalled ? "playback stopped making progress" : "playback stopped before the end");
        return 1;
    }
    if (sampleRate != 0 && !CheckDecodedSound(graph.Get(), name)) return 1;
    std::printf("Played to the end.\n");
    return 0;
}

struct Arguments {
    const char* input = nullptr;
    const char* output = nullptr;
    int audioTrack = 0;  // from 1; 0 for the file's own choice
    bool overwrite = false;
    bool libraryMessages = false;
    bool help = false;
    bool version = false;
};

// A track number: digits only, from 1 to 9999.
bool ParseTrack(const char* text, int* track) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || text[0] < '0' || text[0] > '9' || value < 1 || value > 9999) return false;
    *track = static_cast<int>(value);
    return true;
}

// "--help" or "--version" alone, or options (-f, -a N, -o OUT, -v) before one FILE; -f and -a
// only with -o. False for anything else.
bool ParseArguments(int argc, char** argv, Arguments* arguments) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        arguments->help = true;
        return true;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        arguments->version = true;
        return true;
    }
    int option = 0;
    // "+": options end at the first file name, as POSIX has it.
    while ((option = getopt(argc, argv, "+fa:o:v")) != -1) {
        if (option == 'f') {
            arguments->overwrite = true;
        } else if (option == 'a') {
            if (!ParseTrack(optarg, &arguments->audioTrack)) return false;
        } else if (option == 'v') {
            arguments->libraryMessages = true;
        } else if (option == 'o') {
            arguments->output = optarg;
        } else {
            return false;
        }
    }
    const bool writing = arguments->output != nullptr;
    if (optind != argc - 1 || (arguments->overwrite && !writing) || (arguments->audioTrack != 0 && !writing)) return false;
    arguments->input = argv[optind];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // getopt's own messages would come before the usage; ours say enough.
    opterr = 0;
    Arguments arguments;
    if (!ParseArguments(argc, argv, &arguments)) {
        std::fputs(kRenderUsage, stderr);
        return 2;
    }
    if (arguments.help) {
        std::fputs(kRenderUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(kRenderHelp, stdout);
        return 0;
    }
    if (arguments.version) {
        std::printf("lumora-render %s\n", LUMORA_VERSION);
        return 0;
    }
    CoInitialize(nullptr);
    RegisterMediaClasses();
    ShowMediaLibraryMessages(arguments.libraryMessages);
    const int status = arguments.output != nullptr
                           ? RenderToFile(arguments.input, arguments.output, arguments.overwrite, arguments.audioTrack)
                                                   : Render(arguments.input);
    CoUninitialize();
    return status;
}
