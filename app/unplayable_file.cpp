#include "app/unplayable_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/player_state.h"
#include "framework/media_type_record.h"
#include "platform/com/com_ptr.h"
#include "platform/crt/path_text.h"
#include "platform/dshow/wave_format.h"
#include "platform/media/graph/sound_decoded.h"

namespace {

// The rate of the sound the amplifier takes in: the source's, sample for sample.
DWORD AmplifiedSampleRate() {
    ComPtr<IPin> input;
    MediaTypeRecord type;
    if (player.amplifier == nullptr || FAILED(player.amplifier->FindPin(u"In", input.Put())) ||
        FAILED(input->ConnectionMediaType(&type)) || type.cbFormat < WAVEFORMAT_MIN_SIZE) {
        return 0;
    }
    WAVEFORMATEX wave{};
    std::memcpy(&wave, type.pbFormat, WAVEFORMAT_MIN_SIZE);
    return wave.nSamplesPerSec;
}

}  // namespace

void ReportUnplayableFile(const char* reason) {
    const std::string path = PathBytesFromWide(std::u16string_view(MediaPath(), static_cast<size_t>(MediaPathLength())));
    std::fprintf(stderr, "lumora: %s: %s\n", path.c_str(), reason);
}

void ReportUndecodedSound() {
    if (!player.hasAudio || player.graph == nullptr) return;
    if (!SoundWasDecoded(player.graph, player.duration, AmplifiedSampleRate())) ReportUnplayableFile(kNoSoundDecoded);
}
