/*
 * Writes small media files with known sound, decodes them through AudioDecoder and compares
 * samples, times or length with what was written. Open joins a MediaFile and its decoder: the file
 * supplies packets and seeks, while the decoder hands out runs of interleaved frames from Next
 * until that stops returning S_OK. After a seek the order is fixed: first Seek on the file, then
 * Restart on the decoder with the same target.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/media/source/detail/audio_decoder.h"
#include "tests/support/test_media.h"

namespace {

// The decoder reads from the file, so the file is declared first: members are destroyed in reverse
// order, and the decoder goes before what it reads.
struct Opened {
    std::unique_ptr<MediaFile> file;
    std::unique_ptr<AudioDecoder> decoder;
};

// On failure the missing part stays null, and callers assert on the decoder before using it.
Opened Open(const std::string& path) {
    Opened opened;
    EXPECT_EQ(MediaFile::Open(path, &opened.file, nullptr), S_OK);
    if (!opened.file) return opened;
    // The stream is switched on before the decoder is made, so that its packets are there to be
    // read.
    opened.file->SetStreamRead(opened.file->AudioStream(), true);
    EXPECT_EQ(AudioDecoder::Create(*opened.file, opened.file->AudioStream(), &opened.decoder), S_OK);
    return opened;
}

// Frame size is taken from the first offered format, so this suits a decoder whose output format
// has not been changed. Any result but S_OK ends the loop, an error as well as the end, which is
// why callers also compare the size.
std::vector<uint8_t> DecodeAll(AudioDecoder& decoder) {
    std::vector<uint8_t> bytes;
    const uint8_t* data = nullptr;
    int frames = 0;
    const int frameBytes = decoder.OfferedFormats().front().BytesPerFrame();
    while (decoder.Next(&data, &frames) == S_OK) bytes.insert(bytes.end(), data, data + frames * frameBytes);
    return bytes;
}

struct DecodeCase {
    const char* name;
    MediaRecipe recipe;
    const char* ownFormat;  // the packed format offered first
};

// GoogleTest finds this by its name and argument type, and prints the case's name instead of its
// raw bytes.
void PrintTo(const DecodeCase& test, std::ostream* out) { *out << test.name; }

class AudioDecoderTest : public testing::TestWithParam<DecodeCase> {
protected:
    ScratchDirectory scratch;
};

TEST_P(AudioDecoderTest, DeliversTheDecodersSamplesInterleavedAndUnchanged) {
    const DecodeCase& test = GetParam();
    // Which encoders exist depends on the FFmpeg build, so a missing one skips the case instead of
    // failing it.
    if (!EncoderAvailable(test.recipe.audioEncoder)) GTEST_SKIP() << "no encoder " << test.recipe.audioEncoder;
    const std::string path = scratch.File(std::string(test.name) + "." + test.recipe.container);
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, test.recipe, &error)) << error;
    DecodedAudio reference;
    ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
    Opened opened = Open(path);
    ASSERT_TRUE(opened.decoder);
    const PcmFormat own = opened.decoder->OfferedFormats().front();
    // FFmpeg names planar formats with a trailing p, so "flt" and not "fltp" shows that the format
    // is interleaved. Its Vorbis and AAC decoders deliver planar float, so those cases exercise
    // the interleaving.
    EXPECT_STREQ(av_get_sample_fmt_name(own.sampleFormat), test.ownFormat);
    EXPECT_EQ(own.sampleRate, test.recipe.sampleRate);
    EXPECT_EQ(own.channels, test.recipe.channels);
    // Float is offered last in each case, and other tests rely on that place when they choose it.
    EXPECT_EQ(opened.decoder->OfferedFormats().back().sampleFormat, AV_SAMPLE_FMT_FLT);
    const std::vector<uint8_t> bytes = DecodeAll(*opened.decoder);
    EXPECT_EQ(bytes.size(), reference.bytes.size());
    EXPECT_TRUE(bytes == reference.bytes);
}

// The name serves as both file name and test name, so it may hold only letters, digits and
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Codecs, AudioDecoderTest,
    testing::Values(DecodeCase{"wav_u8_mono", AudioRecipe("wav", "pcm_u8", "", 8000, 1), "u8"},
                    DecodeCase{"wav_f64_stereo", AudioRecipe("wav", "pcm_f64le", "", 48000, 2), "dbl"},
                    DecodeCase{"flac_s32_surround", AudioRecipe("flac", "flac", "s32", 96000, 6), "s32"},
                    DecodeCase{"vorbis_stereo", AudioRecipe("ogg", "libvorbis", "", 44100, 2), "flt"},
                    DecodeCase{"aac_mp4_mono", AudioRecipe("mp4", "aac", "", 22050, 1), "flt"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(AudioDecoder, ConvertsToFloatWhenThatFormatIsChosen) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("s16.wav");
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, AudioRecipe("wav", "pcm_s16le", "", 44100, 2), &error)) << error;
    DecodedAudio reference;
    ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
    Opened opened = Open(path);
    ASSERT_TRUE(opened.decoder);
    PcmFormat asFloat = opened.decoder->OfferedFormats().back();
    // Chosen before the first Next, so the whole file comes out as float.
    opened.decoder->SetOutputFormat(asFloat);
    std::vector<float> samples;
    const uint8_t* data = nullptr;
    int frames = 0;
    while (opened.decoder->Next(&data, &frames) == S_OK) {
        const size_t start = samples.size();
        // Two channels: a run of 1000 frames adds 2000 floats. They are copied at once, before
        // Next is called again and may reuse its buffer.
        samples.resize(start + static_cast<size_t>(frames) * 2);
        std::memcpy(samples.data() + start, data, static_cast<size_t>(frames) * 2 * sizeof(float));
    }
    // Each 16-bit sample takes two bytes in the reference, so equal sample counts mean twice as
    // many bytes as floats.
    ASSERT_EQ(samples.size() * 2, reference.bytes.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t original;
        std::memcpy(&original, reference.bytes.data() + i * 2, 2);
        // Full scale is 32768, so 16384 becomes 0.5 and -32768 becomes -1. A float holds each
        // 16-bit value divided by a power of two exactly, hence the exact comparison.
        ASSERT_EQ(samples[i] * 32768.0f, static_cast<float>(original)) << "sample " << i;
    }
}

TEST(AudioDecoder, RestartAfterSeekBeginsExactlyAtTheTarget) {
    ScratchDirectory scratch;
    for (const MediaRecipe& recipe : {AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 2.0),
                                      AudioRecipe("flac", "flac", "s16", 48000, 1, 2.0)}) {
        const std::string path = scratch.File("seek." + recipe.container);
        std::string error;
        ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        DecodedAudio reference;
        ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
        Opened opened = Open(path);
        ASSERT_TRUE(opened.decoder);
        // Decoding to the end first means that Restart must also revive a decoder that has already
        // finished.
        DecodeAll(*opened.decoder);
        const REFERENCE_TIME target = 12345678;  // 1.2345678 s
        ASSERT_EQ(opened.file->Seek(target), S_OK);
        opened.decoder->Restart(target);
        const std::vector<uint8_t> bytes = DecodeAll(*opened.decoder);
        const size_t frameBytes = static_cast<size_t>(reference.channels) * reference.bytesPerSample;
        // The target is rounded to a whole frame: 12345678 * 44100 / 10,000,000 = 54444.44 gives
        // 54444 frames, at 4 bytes each 217776 bytes. At 48000 Hz mono it is 59259 frames and
        // 118518 bytes.
        const size_t skipped = static_cast<size_t>(av_rescale(target, recipe.sampleRate, UNITS)) * frameBytes;
        // Sizes are asserted first because std::equal reads as many reference bytes as the decoded
        // range holds.
        ASSERT_EQ(bytes.size(), reference.bytes.size() - skipped) << recipe.container;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), reference.bytes.begin() + static_cast<ptrdiff_t>(skipped)))
            << recipe.container;
    }
}

// The start of each run, and how many frames it holds.
std::vector<std::pair<REFERENCE_TIME, int>> Runs(AudioDecoder& decoder) {
    // RunStart is read after Next has succeeded, since it belongs to the run just delivered.
    std::vector<std::pair<REFERENCE_TIME, int>> runs;
    const uint8_t* data = nullptr;
    int frames = 0;
    while (decoder.Next(&data, &frames) == S_OK) runs.emplace_back(decoder.RunStart(), frames);
    return runs;
}

TEST(AudioDecoder, RunsCarryTheStreamsTimeFromTheStartOfTheFile) {
    ScratchDirectory scratch;
    // Pictures from 0; audio from 0.5 s, and after its first 24 packets (0.512 s) a second later.
    MediaRecipe recipe = AudioRecipe("matroska", "pcm_s16le", "", 48000, 2, 1.0);
    recipe.withVideo = true;
    // The sound lasts 1 s but starts 0.5 s late and pauses for 1 s, so it ends at 2.5 s, together
    // with the pictures.
    recipe.videoSeconds = 2.5;
    recipe.audioStartSeconds = 0.5;
    recipe.audioGapAfterSeconds = 0.512;
    recipe.audioGapSeconds = 1.0;
    const std::string path = scratch.File("late_with_gap.mkv");
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
    Opened opened = Open(path);
    ASSERT_TRUE(opened.decoder);
    // Matroska keeps milliseconds.
    constexpr REFERENCE_TIME kRounding = UNITS / 1000;
    const auto runs = Runs(*opened.decoder);
    ASSERT_FALSE(runs.empty());
    EXPECT_NEAR(runs.front().first, UNITS / 2, kRounding) << "the offset from the pictures is kept";
    size_t jumps = 0;
    for (size_t i = 1; i < runs.size(); ++i) {
        // Where the next run starts if nothing is missing: 1024 frames at 48 kHz last 213,333
        // units, so a run at 5,000,000 is followed by one at 5,213,333. A difference of up to a
        // millisecond is rounding, more is a jump.
        const REFERENCE_TIME follows = runs[i - 1].first + av_rescale(runs[i - 1].second, UNITS, 48000);
        if (std::abs(runs[i].first - follows) <= kRounding) continue;
        ++jumps;
        EXPECT_NEAR(runs[i].first - follows, UNITS, kRounding) << "the gap";
        // 0.5 s of offset, 0.512 s of sound and 1 s of gap make 2.012 s.
        EXPECT_NEAR(runs[i].first, UNITS * 2012 / 1000, 2 * kRounding);
    }
    EXPECT_EQ(jumps, 1u);

    // 0.7 s lies inside the first stretch of sound, which runs from 0.5 s to 1.012 s, so the first
    // run can begin right at the target. The allowed error of one unit is far less than a frame,
    // about 208 units.
    const REFERENCE_TIME target = UNITS * 7 / 10;
    ASSERT_EQ(opened.file->Seek(target), S_OK);
    opened.decoder->Restart(target);
    const auto afterSeek = Runs(*opened.decoder);
    ASSERT_FALSE(afterSeek.empty());
    EXPECT_NEAR(afterSeek.front().first, target, 1) << "a restart trims to the target, and the time with it";
}

TEST(AudioDecoder, MidStreamFormatChangeIsConvertedToTheChosenFormat) {
    if (!EncoderAvailable("libmp3lame")) GTEST_SKIP() << "no MP3 encoder";
    ScratchDirectory scratch;
    std::string error;
    ASSERT_TRUE(WriteTestMedia(scratch.File("a.mp3"), AudioRecipe("mp3", "libmp3lame", "", 44100, 2, 1.0), &error));
    ASSERT_TRUE(WriteTestMedia(scratch.File("b.mp3"), AudioRecipe("mp3", "libmp3lame", "", 22050, 1, 1.0), &error));
    // MP3 frames carry their own headers, so two files laid end to end read as one stream whose
    // rate and channel count change halfway.
    std::vector<uint8_t> joined = ReadBytes(scratch.File("a.mp3"));
    const std::vector<uint8_t> second = ReadBytes(scratch.File("b.mp3"));
    joined.insert(joined.end(), second.begin(), second.end());
    ASSERT_TRUE(WriteBytes(scratch.File("joined.mp3"), joined));
    Opened opened = Open(scratch.File("joined.mp3"));
    ASSERT_TRUE(opened.decoder);
    // One half is converted to the format of the other, whichever the file reports.
    const PcmFormat first = opened.decoder->OfferedFormats().front();
    const std::vector<uint8_t> bytes = DecodeAll(*opened.decoder);
    // Left unconverted, a second of 22050 Hz mono has a quarter of the bytes of 44100 Hz stereo,
    // and would count as 0.25 s there. The tolerance leaves room for the padding MP3 encoders add.
    const double seconds = static_cast<double>(bytes.size()) / first.BytesPerFrame() / first.sampleRate;
    EXPECT_NEAR(seconds, 2.0, 0.15) << "both halves play at the connected rate";
}

}  // namespace
