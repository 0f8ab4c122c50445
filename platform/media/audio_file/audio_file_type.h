// The kinds of sound file the engine writes, chosen by the output's extension, and how the
// samples the sound device would play become each: the container, the encoder, and only the
// conversions that encoder needs. The sound arrives without its speaker positions, only a
// channel count (as at the device), so each type names the channels by its own standard
// layout for that count and keeps their order; only MP3 mixes down, to stereo. WAV keeps the device's samples exactly; FLAC keeps 16-bit
// samples as they are and stores everything else as 24 bits; Vorbis, Opus, MP3 and AAC get
// float samples, Opus at 48 kHz, MP3 at most two channels, and each encoder a rate it takes.
#pragma once

#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/media/formats/pcm_format.h"

// Tags to write: key and value, in order.
using AudioTags = std::vector<std::pair<std::string, std::string>>;

enum class AudioFileKind { Wave, Flac, Vorbis, Opus, Mp3, Aac };

struct AudioFileType {
    AudioFileKind kind;
    const char* extension;  // lower case, with the dot
    const char* muxer;      // libavformat's name for the container
    const char* name;       // for people: "WAV", "FLAC", "Ogg Vorbis", ...
};

// Every type, in the order the help lists them.
const std::vector<AudioFileType>& AudioFileTypes();
// The type for an output file name by its extension, in any case; null when none fits.
const AudioFileType* AudioFileTypeOfName(const std::string& name);

// What the encoder is given and asked for.
struct AudioEncoding {
    const AVCodec* codec = nullptr;  // null when this machine's FFmpeg lacks the encoder
    const char* encoderName = "";
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    int sampleRate = 0;
    AVChannelLayout layout{};  // a mask layout: copying it is safe
    int bitsPerRawSample = 0;  // 24 for 24-bit FLAC in 32-bit samples, else 0
    int64_t bitRate = 0;       // 0: quality-based
    int quality = 0;           // the encoder's quality scale when bitRate is 0
};

// How sound in `device` format (one of u8, s16, s32, flt) is encoded as `type`.
AudioEncoding PlanEncoding(const AudioFileType& type, const PcmFormat& device);
