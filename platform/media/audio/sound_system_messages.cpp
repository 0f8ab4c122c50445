#include "platform/media/audio/sound_system_messages.h"

#include <alsa/asoundlib.h>

namespace {

void Discard(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// SDL uses the same library, so the handler set here is the one its device search reports to.
void ShowSoundSystemMessages(bool shown) { snd_lib_error_set_handler(shown ? nullptr : Discard); }
