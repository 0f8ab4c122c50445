#include "tools/sound_decoded.h"

#include <cstdio>

#include "platform/com/com_ptr.h"
#include "platform/media/source/audio_decoding.h"

namespace {

// What decoders round and trim at a stream's end is far shorter than this.
constexpr REFERENCE_TIME kEarlyEnd = UNITS / 10;

double Seconds(REFERENCE_TIME time) { return static_cast<double>(time) / UNITS; }

}  // namespace

bool CheckDecodedSound(IGraphBuilder* graph, const char* name) {
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.Put()))) return true;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        ComPtr<IAudioDecoding> decoding;
        LONGLONG delivered = 0;
        REFERENCE_TIME soundEnd = 0;
        REFERENCE_TIME statedEnd = 0;
        if (FAILED(filter.As(IID_IAudioDecoding, &decoding)) || FAILED(decoding->GetAudioDecoding(&delivered, &soundEnd, &statedEnd))) {
            continue;
        }
        if (delivered == 0) {
            std::fprintf(stderr, "lumora-render: %s: no sound could be decoded\n", name);
            return false;
        }
        if (statedEnd > 0 && soundEnd < statedEnd - kEarlyEnd) {
            std::fprintf(stderr, "lumora-render: %s: stream ended at %.2f s of %.2f s stated\n", name, Seconds(soundEnd),
                         Seconds(statedEnd));
        }
        return true;
    }
    return true;
}
