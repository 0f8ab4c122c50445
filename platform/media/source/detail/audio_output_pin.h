// The media source's audio output: offers the decoder's own layout, then 32-bit float, and
// streams in buffers of about 50 ms stamped with the stream's own times from the start of the
// segment (a buffer never spans a jump in those times). A gap in those times goes as empty
// samples a second apart.
#pragma once

#include <memory>

#include "platform/media/source/detail/audio_decoder.h"
#include "platform/media/source/detail/source_stream_pin.h"

// The source and its lock outlive the pin; the pin owns the decoder.
std::unique_ptr<SourceStreamPin> MakeAudioOutputPin(MediaSource* source, CriticalSection* lock,
                                                    std::unique_ptr<AudioDecoder> decoder);
