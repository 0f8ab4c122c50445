/*
 * Decides how a sound file is encoded. AudioFileTypeOfName leads from a file name to a row of a
 * constant table, and PlanEncoding combines such a row with the device format into an encoder,
 * sample format, rate, layout and quality or bit rate. The helpers fit the source to the lists
 * that FFmpeg's codec publishes; where a list is null, they keep the source's value or, for the
 * sample format, take planar float. Nothing is opened here, and an encoder that FFmpeg lacks shows
 * as a null codec in the plan.
 */
#include "platform/media/audio_file/audio_file_type.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace {

// Wave keeps the device's own sample format. Whatever is not one of the three integer formats
// becomes 32-bit float, to which the device format has already narrowed 64-bit float.
const char* WaveEncoderOf(AVSampleFormat format) {
    switch (format) {
    case AV_SAMPLE_FMT_U8: return "pcm_u8";
    case AV_SAMPLE_FMT_S16: return "pcm_s16le";
    case AV_SAMPLE_FMT_S32: return "pcm_s32le";
    default: return "pcm_f32le";
    }
}

const char* EncoderOf(AudioFileKind kind, AVSampleFormat device) {
    switch (kind) {
    case AudioFileKind::Wave: return WaveEncoderOf(device);
    case AudioFileKind::Flac: return "flac";
    case AudioFileKind::Vorbis: return "libvorbis";
    case AudioFileKind::Opus: return "libopus";
    case AudioFileKind::Mp3: return "libmp3lame";
    case AudioFileKind::Aac: return "aac";
    }
    return "";
}

// Float, planar where the encoder prefers it; else the encoder's first format.
AVSampleFormat FloatFormatFor(const AVCodec& codec) {
    if (codec.sample_fmts == nullptr) return AV_SAMPLE_FMT_FLTP;
    // The wishes form the outer loop, so planar float wins even when the encoder lists packed
    // float first.
    for (const AVSampleFormat wanted : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT}) {
        for (const AVSampleFormat* format = codec.sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
            if (*format == wanted) return wanted;
        }
    }
    return codec.sample_fmts[0];
}

// The source's rate when the encoder takes it, else the nearest one it takes (the higher of
// two equally near).
int RateFor(const AVCodec& codec, int rate) {
    if (codec.supported_samplerates == nullptr) return rate;
    int best = codec.supported_samplerates[0];
    for (const int* offered = codec.supported_samplerates; *offered != 0; ++offered) {
        const int distance = std::abs(*offered - rate);
        const int bestDistance = std::abs(best - rate);
        // With 44100 and 48000 on offer, 96000 gives 48000. A rate of 46050 lies 1950 from both
        // and also gives 48000, whatever the order of the list.
        if (distance < bestDistance || (distance == bestDistance && *offered > best)) best = *offered;
    }
    return best;
}

// The speakers that Vorbis, Opus and FLAC assign to each channel count (up to eight).
AVChannelLayout StandardLayoutOf(int channels) {
    static const uint64_t standard[] = {
        AV_CH_LAYOUT_MONO,         AV_CH_LAYOUT_STEREO,       AV_CH_LAYOUT_SURROUND, AV_CH_LAYOUT_QUAD,
        AV_CH_LAYOUT_5POINT0_BACK, AV_CH_LAYOUT_5POINT1_BACK, AV_CH_LAYOUT_6POINT1,  AV_CH_LAYOUT_7POINT1,
    };
    AVChannelLayout layout{};
    // The range test comes first because it guards the index: six channels read standard[5], while
    // nine go straight to FFmpeg's default for that count.
    if (channels < 1 || channels > 8 || av_channel_layout_from_mask(&layout, standard[channels - 1]) < 0) {
        av_channel_layout_default(&layout, channels);
    }
    return layout;
}

// The source's speakers when the encoder takes them; else a layout of the encoder's with as
// many channels; else stereo (mono stays mono), to which the sound is mixed down.
AVChannelLayout LayoutFor(const AVCodec& codec, const AVChannelLayout& source) {
    if (codec.ch_layouts == nullptr) return source;
    for (const AVChannelLayout* offered = codec.ch_layouts; offered->nb_channels != 0; ++offered) {
        if (av_channel_layout_compare(offered, &source) == 0) return *offered;
    }
    for (const AVChannelLayout* offered = codec.ch_layouts; offered->nb_channels != 0; ++offered) {
        // Example: a 5.1 source with side speakers, for an encoder that lists 5.1 only with back
        // speakers, fails the exact match above and gets the back layout here.
        if (offered->nb_channels == source.nb_channels && offered->order == AV_CHANNEL_ORDER_NATIVE) return *offered;
    }
    AVChannelLayout mixed{};
    av_channel_layout_default(&mixed, source.nb_channels == 1 ? 1 : 2);
    return mixed;
}

}  // namespace

const std::vector<AudioFileType>& AudioFileTypes() {
    // Extensions include the dot, as the lookup compares from the dot on. The third column is
    // FFmpeg's muxer name; "ipod" is its MP4 variant for .m4a. The table lives as long as the
    // process, so pointers to its rows stay valid.
    static const std::vector<AudioFileType> types = {
        {AudioFileKind::Wave, ".wav", "wav", "WAV"},
        {AudioFileKind::Flac, ".flac", "flac", "FLAC"},
        {AudioFileKind::Vorbis, ".ogg", "ogg", "Ogg Vorbis"},
        {AudioFileKind::Opus, ".opus", "opus", "Opus"},
        {AudioFileKind::Mp3, ".mp3", "mp3", "MP3"},
        {AudioFileKind::Aac, ".m4a", "ipod", "AAC"},
    };
    return types;
}

const AudioFileType* AudioFileTypeOfName(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A slash after the last dot means that the dot belongs to a directory: "mix.d/track" has no
    // extension.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return nullptr;
    for (const AudioFileType& type : AudioFileTypes()) {
        if (strcasecmp(name.c_str() + dot, type.extension) == 0) return &type;
    }
    return nullptr;
}

AudioEncoding PlanEncoding(const AudioFileType& type, const PcmFormat& device) {
    AudioEncoding plan;
    plan.encoderName = EncoderOf(type.kind, device.sampleFormat);
    plan.codec = avcodec_find_encoder_by_name(plan.encoderName);
    // The plan starts as the device's own format, which is all that Wave needs.
    plan.sampleFormat = device.sampleFormat;
    plan.sampleRate = device.sampleRate;
    plan.layout = ChannelLayoutOf(device);
    if (plan.codec == nullptr) return plan;
    if (type.kind == AudioFileKind::Wave) return plan;
    if (type.kind == AudioFileKind::Flac) {
        plan.layout = StandardLayoutOf(plan.layout.nb_channels);
        // 16-bit samples go in as they are. All others, 8-bit ones included, travel as 32-bit
        // integers of which 24 bits count.
        if (device.sampleFormat != AV_SAMPLE_FMT_S16) {
            plan.sampleFormat = AV_SAMPLE_FMT_S32;
            plan.bitsPerRawSample = 24;
        }
        return plan;
    }
    plan.sampleFormat = FloatFormatFor(*plan.codec);
    // Opus is planned at 48000 Hz whatever the source, so 44100 changes here even though other
    // encoders may keep it.
    plan.sampleRate = type.kind == AudioFileKind::Opus ? 48000 : RateFor(*plan.codec, device.sampleRate);
    const bool standardOrder = type.kind == AudioFileKind::Vorbis || type.kind == AudioFileKind::Opus;
    plan.layout = standardOrder ? StandardLayoutOf(plan.layout.nb_channels) : LayoutFor(*plan.codec, plan.layout);
    // Counted from the planned layout, not the device's, so a source mixed down to stereo gets the
    // bit rate of two channels.
    const int channels = plan.layout.nb_channels;
    switch (type.kind) {
    case AudioFileKind::Vorbis:
        // Quality 5 of 10: about 160 kbit/s for stereo.
        plan.quality = 5;
        break;
    // Six channels give 2 × 64000 + 4 × 48000 = 320000 bit/s. For mono the max keeps the second
    // term at 0 instead of negative.
    case AudioFileKind::Opus:
        // 64 kbit/s for each of the first two channels, 48 for each further one.
        plan.bitRate = int64_t{64000} * std::min(channels, 2) + int64_t{48000} * std::max(channels - 2, 0);
        break;
    case AudioFileKind::Mp3:
        // Variable rate at quality 2: about 190 kbit/s for stereo.
        plan.quality = 2;
        break;
    // Only AAC is left for this case: stereo gets 192000 bit/s.
    default: plan.bitRate = int64_t{96000} * channels; break;
    }
    return plan;
}
