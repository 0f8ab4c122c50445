/*
 * Judges a graph's sound by the first decoding report that a filter gives: no samples means
 * failure, an early end only a note.
 */
#include "platform/media/graph/sound_decoded.h"

#include <cstdio>

#include "platform/com/com_ptr.h"
#include "platform/media/source/audio_decoding.h"

namespace {

// What decoders round and trim at a stream's end is far shorter than this.
constexpr REFERENCE_TIME kEarlyEnd = UNITS / 10;

double Seconds(REFERENCE_TIME time) { return static_cast<double>(time) / UNITS; }

std::string EndedEarly(REFERENCE_TIME soundEnd, REFERENCE_TIME statedEnd) {
    char text[96];
    std::snprintf(text, sizeof text, "stream ended at %.2f s of %.2f s stated", Seconds(soundEnd), Seconds(statedEnd));
    return text;
}

}  // namespace

bool SoundWasDecoded(IGraphBuilder* graph, std::string* note) {
    // Cleared first, so each early return leaves it empty.
    note->clear();
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.Put()))) return true;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        ComPtr<IAudioDecoding> decoding;
        LONGLONG delivered = 0;
        REFERENCE_TIME soundEnd = 0;
        REFERENCE_TIME statedEnd = 0;
        // Filters without the interface, or whose report fails, are passed over.
        if (FAILED(filter.As(IID_IAudioDecoding, &decoding)) || FAILED(decoding->GetAudioDecoding(&delivered, &soundEnd, &statedEnd))) {
            continue;
        }
        if (delivered == 0) return false;
        // With 10 s stated, an end at 9.95 s adds no note, while one at 3.56 s does. A stated end
        // of 0 is not compared.
        if (statedEnd > 0 && soundEnd < statedEnd - kEarlyEnd) *note = EndedEarly(soundEnd, statedEnd);
        return true;
    }
    return true;
}
