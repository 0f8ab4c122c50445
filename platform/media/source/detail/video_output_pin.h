// The media source's video output: the pictures of the stream at its native size with their
// times from the start of the segment, offered first as their times alone (for a renderer
// that shows nothing: decoded, never converted), then as the decoded pictures by reference
// (for a renderer that converts each one to the size it shows it at), then as RGB32 with
// top-down rows (bottom-up rows when the downstream pin asks for them); an output that is not
// connected decodes nothing. It answers IMediaSeeking for the whole source, as the audio output does, so that
// a file with only video can be timed and sought.
#pragma once

#include <memory>

#include "platform/media/source/detail/source_stream_pin.h"
#include "platform/media/source/detail/video_decoder.h"

// The source and its lock outlive the pin; the pin owns the decoder.
std::unique_ptr<SourceStreamPin> MakeVideoOutputPin(MediaSource* source, CriticalSection* lock,
                                                    std::unique_ptr<VideoDecoder> decoder);
