/*
 * Passes one switch on to both the decoder's and the sound system's messages.
 */
#include "platform/media/graph/library_messages.h"

#include "platform/media/audio/sound_system_messages.h"
#include "platform/media/source/decoder_messages.h"

void ShowMediaLibraryMessages(bool shown) {
    ShowDecoderMessages(shown);
    ShowSoundSystemMessages(shown);
}
