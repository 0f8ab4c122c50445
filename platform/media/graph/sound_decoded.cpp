#include "platform/media/graph/sound_decoded.h"

#include "platform/com/com_ptr.h"
#include "platform/media/source/audio_decoding.h"

bool SoundWasDecoded(IGraphBuilder* graph, double duration, DWORD sampleRate) {
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.Put()))) return true;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        ComPtr<IAudioDecoding> decoding;
        LONGLONG delivered = 0;
        LONGLONG refused = 0;
        if (FAILED(filter.As(IID_IAudioDecoding, &decoding)) || FAILED(decoding->GetAudioDecoding(&delivered, &refused))) {
            continue;
        }
        const double promised = duration * sampleRate;
        return delivered > 0 && (refused == 0 || static_cast<double>(delivered) >= promised / 2);
    }
    return true;
}
