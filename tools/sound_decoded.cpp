/*
 * Turns SoundWasDecoded's verdict and note into messages on standard error and a result.
 */
#include "tools/sound_decoded.h"

#include <cstdio>
#include <string>

#include "platform/media/graph/sound_decoded.h"

bool CheckDecodedSound(IGraphBuilder* graph, const char* name) {
    std::string note;
    if (!SoundWasDecoded(graph, &note)) {
        std::fprintf(stderr, "lumora-render: %s: %s\n", name, kNoSoundDecoded);
        return false;
    }
    // A note alone only warns; the result stays true.
    if (!note.empty()) std::fprintf(stderr, "lumora-render: %s: %s\n", name, note.c_str());
    return true;
}
