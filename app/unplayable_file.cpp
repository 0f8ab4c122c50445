#include "app/unplayable_file.h"

#include <cstdio>
#include <string>

#include "app/player_state.h"
#include "platform/crt/path_text.h"
#include "platform/media/graph/sound_decoded.h"

void ReportUnplayableFile(const char* reason) {
    const std::string path = PathBytesFromWide(std::u16string_view(MediaPath(), static_cast<size_t>(MediaPathLength())));
    std::fprintf(stderr, "lumora: %s: %s\n", path.c_str(), reason);
}

// Where a stream cut short ended is no word for the player: after a seek the sound delivered
// last need not be the stream's last.
void ReportUndecodedSound() {
    if (!player.hasAudio || player.graph == nullptr) return;
    std::string note;
    if (!SoundWasDecoded(player.graph, &note)) ReportUnplayableFile(kNoSoundDecoded);
}
