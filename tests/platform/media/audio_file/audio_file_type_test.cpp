// Which file type an output name gets, and the conversions each type's encoder is given.
#include <gtest/gtest.h>

#include <string>

#include "platform/media/audio_file/audio_file_type.h"

namespace {

// Sets no channelMask, so the formats built here name no speaker positions.
PcmFormat Format(AVSampleFormat sampleFormat, int rate, int channels) {
    PcmFormat format;
    format.sampleFormat = sampleFormat;
    format.sampleRate = rate;
    format.channels = channels;
    return format;
}

TEST(AudioFileType, FollowsTheExtensionInAnyCase) {
    struct Case {
        const char* name;
        const char* extension;  // null: no type
    };
    // Only the last extension of the last path component counts: the dot in "a.b/" is passed over,
    // "dir.wav/out" has no extension of its own, and "x.wav.part" ends in an unknown one. A bare
    // "wav" lacks the dot, while ".wav" needs nothing before it.
    const Case cases[] = {
        {"loud.wav", ".wav"},         {"LOUD.FLAC", ".flac"},     {"a.b/talk.Ogg", ".ogg"},
        {"x.opus", ".opus"},          {"x.mp3", ".mp3"},          {"x.m4a", ".m4a"},
        {"x.tar.wav", ".wav"},        {"x.aiff", nullptr},        {"wav", nullptr},
        {"dir.wav/out", nullptr},     {".wav", ".wav"},           {"x.wav.part", nullptr},
    };
    for (const Case& c : cases) {
        const AudioFileType* type = AudioFileTypeOfName(c.name);
        if (c.extension == nullptr) {
            EXPECT_EQ(type, nullptr) << c.name;
        } else {
            // Fatal, unlike the checks around it, because the next line dereferences the type.
            ASSERT_NE(type, nullptr) << c.name;
            EXPECT_STREQ(type->extension, c.extension) << c.name;
        }
    }
}

TEST(AudioFileType, EachEncoderGetsOnlyTheConversionsItNeeds) {
    struct Case {
        const char* output;
        PcmFormat device;
        const char* encoder;
        AVSampleFormat sampleFormat;
        // 0 where the plan sets no narrower width; 24 where 32-bit samples carry only 24
        // significant bits.
        int bitsPerRawSample;
        int sampleRate;
        int channels;
    };
    // WAV keeps the device's format and picks the PCM encoder to match. FLAC keeps 16-bit samples,
    // but 8-bit and float ones go in as 24 bits within 32. The lossy encoders take float,
    // interleaved for Opus and planar for the others. Rates and channels change only where a row
    // shows it: Opus turns 44100 Hz into 48000, MP3 brings 96000 Hz down to 48000 and six channels
    // to two, and AAC brings 192000 Hz down to 96000.
    const Case cases[] = {
        {"x.wav", Format(AV_SAMPLE_FMT_U8, 8000, 1), "pcm_u8", AV_SAMPLE_FMT_U8, 0, 8000, 1},
        {"x.wav", Format(AV_SAMPLE_FMT_S32, 96000, 6), "pcm_s32le", AV_SAMPLE_FMT_S32, 0, 96000, 6},
        {"x.wav", Format(AV_SAMPLE_FMT_FLT, 44100, 2), "pcm_f32le", AV_SAMPLE_FMT_FLT, 0, 44100, 2},
        {"x.flac", Format(AV_SAMPLE_FMT_S16, 44100, 2), "flac", AV_SAMPLE_FMT_S16, 0, 44100, 2},
        {"x.flac", Format(AV_SAMPLE_FMT_U8, 8000, 1), "flac", AV_SAMPLE_FMT_S32, 24, 8000, 1},
        {"x.flac", Format(AV_SAMPLE_FMT_FLT, 192000, 8), "flac", AV_SAMPLE_FMT_S32, 24, 192000, 8},
        {"x.ogg", Format(AV_SAMPLE_FMT_S16, 22050, 6), "libvorbis", AV_SAMPLE_FMT_FLTP, 0, 22050, 6},
        {"x.ogg", Format(AV_SAMPLE_FMT_S16, 44100, 3), "libvorbis", AV_SAMPLE_FMT_FLTP, 0, 44100, 3},
        {"x.opus", Format(AV_SAMPLE_FMT_S16, 48000, 4), "libopus", AV_SAMPLE_FMT_FLT, 0, 48000, 4},
        {"x.opus", Format(AV_SAMPLE_FMT_S16, 44100, 2), "libopus", AV_SAMPLE_FMT_FLT, 0, 48000, 2},
        {"x.mp3", Format(AV_SAMPLE_FMT_FLT, 48000, 6), "libmp3lame", AV_SAMPLE_FMT_FLTP, 0, 48000, 2},
        {"x.mp3", Format(AV_SAMPLE_FMT_S16, 96000, 1), "libmp3lame", AV_SAMPLE_FMT_FLTP, 0, 48000, 1},
        {"x.m4a", Format(AV_SAMPLE_FMT_S16, 192000, 2), "aac", AV_SAMPLE_FMT_FLTP, 0, 96000, 2},
        {"x.m4a", Format(AV_SAMPLE_FMT_FLT, 44100, 6), "aac", AV_SAMPLE_FMT_FLTP, 0, 44100, 6},
    };
    for (const Case& c : cases) {
        // The type is dereferenced unchecked, so each output name in the table needs a known
        // extension.
        const AudioEncoding plan = PlanEncoding(*AudioFileTypeOfName(c.output), c.device);
        if (plan.codec == nullptr) {
            // Not fatal: an FFmpeg build that lacks one encoder fails its rows here, and the
            // remaining rows are still checked.
            ADD_FAILURE() << c.output << ": no encoder " << plan.encoderName;
            continue;
        }
        // Names the row in a failure, for example "x.mp3 from flt 48000 Hz x6".
        const std::string label = std::string(c.output) + " from " + av_get_sample_fmt_name(c.device.sampleFormat) + " " +
                                  std::to_string(c.device.sampleRate) + " Hz x" + std::to_string(c.device.channels);
        EXPECT_STREQ(plan.encoderName, c.encoder) << label;
        EXPECT_EQ(plan.sampleFormat, c.sampleFormat) << label;
        EXPECT_EQ(plan.bitsPerRawSample, c.bitsPerRawSample) << label;
        EXPECT_EQ(plan.sampleRate, c.sampleRate) << label;
        // Only the count is compared here; which speakers the channels stand for is the next
        // test's matter.
        EXPECT_EQ(plan.layout.nb_channels, c.channels) << label;
    }
}

// Without speaker positions, each channel count gets the one layout the Vorbis, Opus and FLAC
// formats define for it, and the channels keep their order.
TEST(AudioFileType, VorbisOpusAndFlacNameTheChannelsByTheirStandardLayout) {
    // Indexed by channel count less one, so three channels expect AV_CH_LAYOUT_SURROUND (left,
    // right, centre); the eight entries match the loop's range of 1 to 8.
    const uint64_t standard[] = {AV_CH_LAYOUT_MONO,         AV_CH_LAYOUT_STEREO,       AV_CH_LAYOUT_SURROUND, AV_CH_LAYOUT_QUAD,
                                 AV_CH_LAYOUT_5POINT0_BACK, AV_CH_LAYOUT_5POINT1_BACK, AV_CH_LAYOUT_6POINT1,  AV_CH_LAYOUT_7POINT1};
    for (const char* output : {"x.ogg", "x.opus", "x.flac"}) {
        for (int channels = 1; channels <= 8; ++channels) {
            const AudioEncoding plan = PlanEncoding(*AudioFileTypeOfName(output), Format(AV_SAMPLE_FMT_S16, 48000, channels));
            // Checked along with the mask because u.mask describes the channels only in native
            // order.
            EXPECT_EQ(plan.layout.order, AV_CHANNEL_ORDER_NATIVE) << output << " x" << channels;
            EXPECT_EQ(plan.layout.u.mask, standard[channels - 1]) << output << " x" << channels;
        }
    }
}

}  // namespace
