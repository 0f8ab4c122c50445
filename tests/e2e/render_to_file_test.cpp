// lumora-render -o: what it writes, against what the sound device receives when the same
// file plays (SDL's disk driver), and how it fails, is interrupted and shows its progress.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "tests/support/broken_media.h"
#include "tests/support/film_media.h"
#include "tests/support/test_media.h"
#include "tests/support/tone_reading.h"

namespace {

using namespace std::chrono_literals;

// The outcome of one finished run. `out` and `err` are the whole texts of the two output files,
// read once the process has ended.
struct ToolRun {
    int status = -1;  // as waitpid gives it
    std::string out;
    std::string err;
    // Gives -1 when a signal ended the tool, so that a crash can't pass for an exit code. The
    // initial status of -1 reads the same way, since its low seven bits are not zero and WIFEXITED
    // is false.
    int ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// What a run changes in the child process alone. The entries are "NAME=value" and are set on top
// of the inherited environment. A caller that gives its own list replaces the whole default, so it
// has to name SDL_AUDIODRIVER again; the disk driver runs do that.
struct RunOptions {
    std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy"};
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Starts lumora-render with standard output and error going to files in the scratch
// directory.
pid_t StartTool(const ScratchDirectory& scratch, const std::vector<std::string>& arguments, const RunOptions& options) {
    // The program's path comes first because it serves both as the file execv starts and as
    // argv[0]. execv doesn't search PATH.
    std::vector<std::string> command = {LUMORA_RENDER};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Each run in a scratch directory uses the same two names and truncates them, so two runs
    // there must not overlap, and the texts of one run have to be read before the next one starts.
    const std::string out = scratch.File("stdout.txt");
    const std::string err = scratch.File("stderr.txt");
    const pid_t pid = fork();
    // The parent returns at once with the child's pid, and the caller has to wait for it.
    // Everything below runs in the child alone, which leaves through execv or _exit and never goes
    // back into the test program.
    if (pid != 0) return pid;
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // putenv keeps the pointer itself instead of a copy. That holds here because `options` stays
    // alive in the child until execv, which hands the environment on to the new program.
    for (const std::string& entry : options.environment) putenv(const_cast<char*>(entry.c_str()));
    // Limits survive execv, so this one binds the tool. A write past RLIMIT_FSIZE raises SIGXFSZ;
    // where the signal doesn't end the process, the write fails with EFBIG, whose text "File too
    // large" is what the full disk case expects.
    const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    // A signal that dumps core leaves no core file in the test's directory.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // execv wants an array of plain pointers ended by a null one. The pointers lead into the
    // strings of `command`, which must therefore not change from here on.
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and the buffered output copied
    // from the test program, which exit would run and print a second time. The code 127 is the
    // shell's own for a command that could not be started.
    _exit(127);
}

// Starts the tool and blocks until it ends, with no time limit. The output files are read only
// after waitpid, when the tool can write no more to them.
ToolRun RunTool(const ScratchDirectory& scratch, const std::vector<std::string>& arguments, const RunOptions& options = {}) {
    const pid_t pid = StartTool(scratch, arguments, options);
    ToolRun run;
    waitpid(pid, &run.status, 0);
    run.out = ReadText(scratch.File("stdout.txt"));
    run.err = ReadText(scratch.File("stderr.txt"));
    return run;
}

// The names in the directory other than the tool's own output files.
std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // Hidden and temporary names are kept, so a leftover of the tool shows up in the
        // comparisons that follow.
        if (name != "stdout.txt" && name != "stderr.txt") names.push_back(name);
    }
    // The directory iterator gives names in no stated order; sorting lets the tests compare them
    // with ElementsAre, whose lists are therefore written in byte order.
    std::sort(names.begin(), names.end());
    return names;
}

// The data chunk of a WAV file.
std::vector<uint8_t> WaveData(const std::vector<uint8_t>& file) {
    // Skips the RIFF header: four bytes of "RIFF", four of size and four of "WAVE". From there the
    // file is a row of chunks, each with a four-byte name and a four-byte size before its content.
    size_t at = 12;
    while (at + 8 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, "data", 4) == 0) {
            // A stated size that reaches past the end of the file is cut to what is there, so the
            // copy stays within the buffer.
            const size_t end = std::min(file.size(), at + 8 + size);
            return std::vector<uint8_t>(file.begin() + static_cast<ptrdiff_t>(at + 8), file.begin() + static_cast<ptrdiff_t>(end));
        }
        // Chunks start at even offsets, so an odd size is followed by one pad byte that the size
        // doesn't count: a chunk of 5 bytes moves `at` on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // A file without a data chunk gives no bytes, just like one whose data is empty.
    // PlayedBetweenSilences reports both as a failure.
    return {};
}

// What the device played is silence, then exactly `data`, then silence (its last period's
// padding).
::testing::AssertionResult PlayedBetweenSilences(const std::vector<uint8_t>& played, const std::vector<uint8_t>& data,
                                                 uint8_t silence) {
    // std::search finds an empty sequence at the very start, so without this check a file with no
    // samples would pass against a device that played nothing but silence.
    if (data.empty()) return ::testing::AssertionFailure() << "no samples were written";
    // Takes the first place where all of `data` stands in one piece. Silence at the start of
    // `data` does no harm: with 00 00 00 05 00 played and 00 05 written, the match is at offset 2,
    // and the bytes before and after it are all silence.
    const auto start = std::search(played.begin(), played.end(), data.begin(), data.end());
    if (start == played.end()) return ::testing::AssertionFailure() << "the written samples are not what the device played";
    const auto isSilence = [&](uint8_t byte) { return byte == silence; };
    if (!std::all_of(played.begin(), start, isSilence)) return ::testing::AssertionFailure() << "the device played more before";
    if (!std::all_of(start + static_cast<ptrdiff_t>(data.size()), played.end(), isSilence)) {
        return ::testing::AssertionFailure() << "the device played more after";
    }
    return ::testing::AssertionSuccess();
}

// Reads one tag of a file, or gives an empty string when the file can't be opened or has no such
// tag. The container's tags are looked at first and then those of its first stream, because Ogg
// files carry theirs on the stream. The first value found that isn't empty wins.
std::string FileTag(const std::string& path, const char* key) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return "";
    std::string value;
    // A file may open with no stream found yet, hence the check before streams[0]. av_dict_get
    // takes a null dictionary as an empty one.
    const AVDictionary* places[] = {format->metadata, format->nb_streams > 0 ? format->streams[0]->metadata : nullptr};
    for (const AVDictionary* place : places) {
        const AVDictionaryEntry* entry = av_dict_get(place, key, nullptr, 0);
        if (entry != nullptr && value.empty()) value = entry->value;
    }
    // This frees the dictionaries too, which is why the value was copied into a string of its own
    // before.
    avformat_close_input(&format);
    return value;
}

// Gives each test a scratch directory of its own, since googletest builds a new fixture for every
// test. Within one test all runs share it, so a file left by one run is seen by the checks after
// the next.
class RenderToFileTest : public testing::Test {
protected:
    // Writes a test input and returns its path. A failure to write is recorded without ending the
    // test, since ASSERT can't be used in a function that returns a value; the path comes back all
    // the same.
    std::string Make(const std::string& name, MediaRecipe recipe) {
        std::string error;
        EXPECT_TRUE(WriteTestMedia(scratch.File(name), recipe, &error)) << error;
        return scratch.File(name);
    }

    ScratchDirectory scratch;
};

// One input format to compare. The name becomes part of the test's own name, so it has to be
// unique and made of letters, digits and underscores only.
struct LayoutCase {
    const char* name;
    MediaRecipe recipe;
};

// googletest finds this function by the argument's type and uses it in its messages; without it, a
// parameter would be printed as raw bytes.
void PrintTo(const LayoutCase& test, std::ostream* out) { *out << test.name; }

class WaveLayoutTest : public RenderToFileTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(WaveLayoutTest, HoldsExactlyWhatTheDeviceReceives) {
    const MediaRecipe& recipe = GetParam().recipe;
    // Which encoders exist depends on how the FFmpeg libraries were built, so a missing one skips
    // the case instead of failing it.
    if (!EncoderAvailable(recipe.audioEncoder)) GTEST_SKIP() << "no encoder " << recipe.audioEncoder;
    const std::string input = Make(std::string("in.") + recipe.container, recipe);
    // The same input runs twice: here the disk driver writes what the device would get to a file,
    // and below the tool writes a WAV under the default dummy driver. The samples of the second
    // have to stand unbroken in the first.
    const ToolRun played = RunTool(scratch, {input}, {{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + scratch.File("played.raw")}});
    ASSERT_EQ(played.ExitCode(), 0) << played.err;
    const ToolRun written = RunTool(scratch, {"-o", scratch.File("loud.wav"), input});
    ASSERT_EQ(written.ExitCode(), 0) << written.err;
    // Unsigned 8-bit samples rest at the middle of their range, 0x80; the signed and float formats
    // rest at zero bytes.
    const uint8_t silence = GetParam().recipe.audioEncoder == "pcm_u8" ? 0x80 : 0x00;
    EXPECT_TRUE(PlayedBetweenSilences(ReadBytes(scratch.File("played.raw")), WaveData(ReadBytes(scratch.File("loud.wav"))), silence));
}

// One file per layout the source hands over (the decoder's own, or 32-bit float), and the
// 64-bit float that the device plays as 32-bit float.
INSTANTIATE_TEST_SUITE_P(Layouts, WaveLayoutTest,
    testing::Values(LayoutCase{"u8_mono_8k", AudioRecipe("wav", "pcm_u8", "", 8000, 1, 0.6)},
                    LayoutCase{"s16_stereo_44k", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 0.6)},
                    LayoutCase{"s32_surround_48k", AudioRecipe("wav", "pcm_s32le", "", 48000, 6, 0.6)},
                    LayoutCase{"f32_stereo_96k", AudioRecipe("wav", "pcm_f32le", "", 96000, 2, 0.6)},
                    LayoutCase{"f64_mono_48k", AudioRecipe("wav", "pcm_f64le", "", 48000, 1, 0.6)},
                    LayoutCase{"mp3_planar_float_32k", AudioRecipe("mp3", "libmp3lame", "", 32000, 2, 0.6)}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The leading silence of the data, in seconds.
double LeadingSilenceSeconds(const std::vector<uint8_t>& data, uint8_t silence, int frameBytes, int rate) {
    // Works in whole frames: the integer division drops the part of a frame before the first
    // sounding byte. With 4-byte frames at 48000 Hz, a first sound at byte 96002 gives frame
    // 24000, so 0.5 s. Data that is silent throughout gives its full length.
    const auto sound = std::find_if(data.begin(), data.end(), [&](uint8_t byte) { return byte != silence; });
    return static_cast<double>((sound - data.begin()) / frameBytes) / rate;
}

// An input whose sound doesn't simply run from 0, and what its written file should measure. The
// first fields shape the recipe; `firstSound` and `dataSeconds` are the expected results. Every
// input has 2 s of sound, and silence in its time stamps adds to that.
struct TimedCase {
    const char* name;
    const char* encoder;  // 16 or 8-bit PCM, stereo
    double audioStart;
    double gapAfter;
    double gap;
    double withVideo;  // the pictures' length, from 0; 0: none
    double firstSound;  // seconds into the written data
    double dataSeconds;
};

void PrintTo(const TimedCase& test, std::ostream* out) { *out << test.name; }

class TimedWaveTest : public RenderToFileTest, public testing::WithParamInterface<TimedCase> {};

// A late start and a gap in the sound's time stamps: the file holds the same silence the
// device plays, sample for sample.
TEST_P(TimedWaveTest, HoldsTheSilenceTheDevicePlays) {
    const TimedCase& test = GetParam();
    MediaRecipe recipe = AudioRecipe("matroska", test.encoder, "", 48000, 2, 2.0);
    recipe.audioStartSeconds = test.audioStart;
    recipe.audioGapAfterSeconds = test.gapAfter;
    recipe.audioGapSeconds = test.gap;
    // A length of 0 leaves the video out altogether, so the recipe isn't asked for a video stream
    // of no length.
    recipe.withVideo = test.withVideo > 0.0;
    recipe.videoSeconds = test.withVideo;
    const std::string input = Make("in.mkv", recipe);
    const ToolRun played = RunTool(scratch, {input}, {{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + scratch.File("played.raw")}});
    ASSERT_EQ(played.ExitCode(), 0) << played.err;
    const ToolRun written = RunTool(scratch, {"-o", scratch.File("loud.wav"), input});
    ASSERT_EQ(written.ExitCode(), 0) << written.err;
    const std::vector<uint8_t> data = WaveData(ReadBytes(scratch.File("loud.wav")));
    // The frame size follows from the encoder's name: two channels of one byte make 2, two
    // channels of two bytes make 4. A further encoder in the cases would need its own size here.
    const bool eightBits = std::string(test.encoder) == "pcm_u8";
    const uint8_t silence = eightBits ? 0x80 : 0x00;
    const int frameBytes = eightBits ? 2 : 4;
    EXPECT_TRUE(PlayedBetweenSilences(ReadBytes(scratch.File("played.raw")), data, silence));
    // The comparison above shows only that device and file agree; both could have the silence in
    // the wrong place. These two checks tie it to the time stamps, within 0.03 s, which is 1440
    // frames at 48000 Hz.
    EXPECT_NEAR(LeadingSilenceSeconds(data, silence, frameBytes, 48000), test.firstSound, 0.03);
    EXPECT_NEAR(static_cast<double>(data.size() / frameBytes) / 48000, test.dataSeconds, 0.03);
}

// A start at 0.5 s plus 2 s of sound makes 2.5 s of data, although the pictures last 3 s: the
// written length follows the sound. In the gap case 1 s of sound, 1 s of silence and the other 1 s
// of sound make 3 s, with sound from the first sample.
INSTANTIATE_TEST_SUITE_P(Files, TimedWaveTest,
    testing::Values(TimedCase{"audio_half_a_second_late", "pcm_s16le", 0.5, 0.0, 0.0, 3.0, 0.5, 2.5},
                    TimedCase{"audio_gap_of_a_second", "pcm_s16le", 0.0, 1.0, 1.0, 0.0, 0.0, 3.0},
                    TimedCase{"unsigned_8_bit_audio_late", "pcm_u8", 0.5, 0.0, 0.0, 3.0, 0.5, 2.5}),
    [](const testing::TestParamInfo<TimedCase>& info) { return std::string(info.param.name); });

// The three overloads bring a sample to the 24-bit range, and As24Bits picks one by its sample
// type. An 8-bit value is only moved to its middle and scaled, so it loses nothing: 128 becomes 0
// and 0 becomes -8388608.
int32_t Rounded24(uint8_t value) { return (value - 128) * 65536; }
// Adds half a step before dropping the low 8 bits, so 128 gives 1 and 127 gives 0. The sum is done
// in 64 bits because the largest input would overflow 32; that input rounds to 8388608, one past
// the 24-bit range, and is brought back to 8388607.
int32_t Rounded24(int32_t value) { return static_cast<int32_t>(std::min<int64_t>((int64_t{value} + 128) >> 8, 8388607)); }
// Full scale 1.0 would be 8388608, which 24 bits can't hold, so it is clamped to 8388607, while
// -1.0 fits as -8388608. Halves go to the even neighbour under the default rounding mode.
int32_t Rounded24(float value) {
    return static_cast<int32_t>(std::clamp(std::nearbyint(static_cast<double>(value) * 8388608.0), -8388608.0, 8388607.0));
}

// The WAV's samples as FLAC holds them: 16 bits as they are, else rounded to 24 bits, which
// the reference decoder gives in the high bits of 32-bit samples.
template <class Sample>
std::vector<int32_t> As24Bits(const std::vector<uint8_t>& data) {
    std::vector<int32_t> samples(data.size() / sizeof(Sample));
    for (size_t i = 0; i < samples.size(); ++i) {
        Sample value;
        // Copied out byte by byte because a byte vector promises no alignment for a wider type,
        // and reading it through a cast pointer would break the aliasing rules.
        std::memcpy(&value, data.data() + i * sizeof value, sizeof value);
        samples[i] = Rounded24(value);
    }
    return samples;
}

// Brings the decoder's 32-bit samples down to the scale of As24Bits: 0x12345600 becomes 0x123456,
// and the shift keeps the sign of negative samples. It takes 4 bytes for each sample, so it fits
// only a decoder result in the "s32" format.
std::vector<int32_t> DecodedFlac24(const DecodedAudio& decoded) {
    std::vector<int32_t> samples(decoded.bytes.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        int32_t value;
        std::memcpy(&value, decoded.bytes.data() + i * 4, 4);
        samples[i] = value >> 8;
    }
    return samples;
}

// Each input is rendered once to WAV and once to FLAC, and the WAV serves as the reference for the
// FLAC. That the WAV itself equals the device's samples is what the layout tests establish.
TEST_F(RenderToFileTest, FlacHoldsTheDevicesSamplesAtItsBitDepth) {
    struct Case {
        const char* name;
        MediaRecipe recipe;
        const char* depth;
        // The WAV's samples as 24 bits; null where FLAC holds them as they are (16 bits).
        std::vector<int32_t> (*as24Bits)(const std::vector<uint8_t>& data);
    };
    // Only 16-bit input is expected to stay at its depth; 8-bit, 32-bit and float sound all become
    // 24 bits, and the depth named in the tool's line has to say so.
    const Case cases[] = {
        {"u8", AudioRecipe("wav", "pcm_u8", "", 8000, 1, 0.5), "FLAC, 24-bit", As24Bits<uint8_t>},
        {"s16", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 0.5), "FLAC, 16-bit", nullptr},
        {"s32", AudioRecipe("wav", "pcm_s32le", "", 48000, 6, 0.5), "FLAC, 24-bit", As24Bits<int32_t>},
        {"f32", AudioRecipe("wav", "pcm_f32le", "", 44100, 2, 0.5), "FLAC, 24-bit", As24Bits<float>},
    };
    for (const Case& c : cases) {
        const std::string input = Make(std::string(c.name) + ".wav", c.recipe);
        const std::string wave = scratch.File(std::string(c.name) + "-loud.wav");
        const std::string flac = scratch.File(std::string(c.name) + "-loud.flac");
        ASSERT_EQ(RunTool(scratch, {"-o", wave, input}).ExitCode(), 0) << c.name;
        const ToolRun written = RunTool(scratch, {"-o", flac, input});
        ASSERT_EQ(written.ExitCode(), 0) << c.name << ": " << written.err;
        EXPECT_THAT(written.out, testing::HasSubstr(c.depth)) << c.name;
        DecodedAudio decoded;
        std::string error;
        ASSERT_TRUE(DecodeReferenceAudio(flac, &decoded, &error)) << error;
        const std::vector<uint8_t> data = WaveData(ReadBytes(wave));
        if (c.as24Bits == nullptr) {
            // Comparing inside EXPECT_TRUE keeps a mismatch to a short message; EXPECT_EQ would
            // print contents of both vectors.
            EXPECT_TRUE(decoded.bytes == data) << c.name;
        } else {
            EXPECT_EQ(decoded.sampleFormat, "s32") << c.name;
            EXPECT_TRUE(DecodedFlac24(decoded) == c.as24Bits(data)) << c.name;
        }
    }
}

TEST_F(RenderToFileTest, EncodedTypesKeepLengthAndTagsWithTheStatedConversions) {
    struct Case {
        const char* output;
        int channelsIn;
        int rateIn;
        int channelsOut;
        int rateOut;
    };
    // Three rows expect a change: Opus turns 44100 Hz into 48000, MP3 brings six channels down to
    // two, and AAC brings 192000 Hz down to 96000. The others must keep both the channels and the
    // rate of the input.
    const Case cases[] = {
        {"loud.ogg", 2, 44100, 2, 44100},
        {"loud.opus", 2, 44100, 2, 48000},
        {"three.opus", 3, 48000, 3, 48000},
        {"four.ogg", 4, 48000, 4, 48000},
        {"six.ogg", 6, 48000, 6, 48000},
        {"loud.mp3", 6, 48000, 2, 48000},
        {"loud.m4a", 6, 48000, 6, 48000},
        {"high.m4a", 2, 192000, 2, 96000},
    };
    for (const Case& c : cases) {
        MediaRecipe recipe = AudioRecipe("flac", "flac", "s16", c.rateIn, c.channelsIn, 1.0);
        recipe.tags = {{"title", "Quiet talk"}, {"artist", "Someone"}, {"album", "Lectures"}};
        const std::string input = Make(std::string(c.output) + ".in.flac", recipe);
        const ToolRun written = RunTool(scratch, {"-o", scratch.File(c.output), input});
        ASSERT_EQ(written.ExitCode(), 0) << c.output << ": " << written.err;
        EXPECT_EQ(written.err, "") << c.output;
        DecodedAudio decoded;
        std::string error;
        ASSERT_TRUE(DecodeReferenceAudio(scratch.File(c.output), &decoded, &error)) << c.output << ": " << error;
        EXPECT_EQ(decoded.channels, c.channelsOut) << c.output;
        EXPECT_EQ(decoded.sampleRate, c.rateOut) << c.output;
        // The first operand is a double, so no step of the division is cut to a whole number. With
        // 4-byte stereo samples at 48000 Hz, 384000 bytes make 1.0 s.
        const double seconds = static_cast<double>(decoded.bytes.size()) / decoded.bytesPerSample / decoded.channels / decoded.sampleRate;
        // Encoders add up to a frame or two of delay and padding.
        EXPECT_NEAR(seconds, 1.0, 0.1) << c.output;
        EXPECT_EQ(FileTag(scratch.File(c.output), "title"), "Quiet talk") << c.output;
        EXPECT_EQ(FileTag(scratch.File(c.output), "album"), "Lectures") << c.output;
    }
}

TEST_F(RenderToFileTest, SaysWhatItWroteInOneLine) {
    const std::string input = Make("in.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 1.0));
    const ToolRun written = RunTool(scratch, {"-o", scratch.File("loud.wav"), input});
    ASSERT_EQ(written.ExitCode(), 0) << written.err;
    // MatchesRegex has to match the whole output, so a second line or any text around this one
    // fails the test. Only the last two digits of the length are left open.
    EXPECT_THAT(written.out, testing::MatchesRegex("Wrote " + scratch.File("loud.wav") +
                                                   ": WAV, 16-bit PCM, 44100 Hz, 2 channels, 1\\.0[0-9][0-9] s, "
                                                   "peak -?[0-9]+\\.[0-9] dBFS, true peak -?[0-9]+\\.[0-9] dBTP, "
                                                   "-?[0-9]+\\.[0-9] LUFS\n"));
    EXPECT_EQ(written.err, "") << "no progress line when standard error is no terminal";
    // The peak it tells is the written samples' own.
    const std::vector<uint8_t> data = WaveData(ReadBytes(scratch.File("loud.wav")));
    // Finds the peak again from the 16-bit samples, whichever channel it is in. The magnitude is
    // taken as an int, where that of -32768 still fits.
    int peak = 0;
    for (size_t at = 0; at + 2 <= data.size(); at += 2) {
        int16_t value;
        std::memcpy(&value, data.data() + at, 2);
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    }
    char told[32];
    // Full scale is 32768, so a peak of 16384 reads "peak -6.0 dBFS". The one decimal has to match
    // the tool's own, as the text is compared and not the number.
    std::snprintf(told, sizeof told, "peak %.1f dBFS", 20.0 * std::log10(peak / 32768.0));
    EXPECT_THAT(written.out, testing::HasSubstr(told));
}

TEST_F(RenderToFileTest, SaysSoWhereTheLoudnessCannotBeMeasured) {
    // At 1 kHz the loudness weighting has no place below half the rate.
    const std::string input = Make("slow.wav", AudioRecipe("wav", "pcm_s16le", "", 1000, 1, 20.0));
    const ToolRun written = RunTool(scratch, {"-o", scratch.File("slow-loud.wav"), input});
    ASSERT_EQ(written.ExitCode(), 0) << written.err;
    // A loudness that can't be measured is no failure: the run ends with 0 and the line has these
    // words in place of the LUFS figure.
    EXPECT_THAT(written.out, testing::EndsWith(" dBTP, loudness not measured\n"));
    EXPECT_THAT(written.out, testing::Not(testing::HasSubstr("nan")));
}

// Stereo tones with a little noise, driven 6 dB past full scale and clipped, as 16-bit PCM:
// a loud master's flat tops, whose inter-sample peaks and density make lossy decoders
// overshoot.
std::vector<uint8_t> LoudClippedPcm16(int rate, double seconds) {
    const auto frames = static_cast<int64_t>(seconds * rate);
    std::vector<uint8_t> data(static_cast<size_t>(frames) * 4);
    // A fixed seed gives the same bytes on every run. One generator serves both channels in turn,
    // so their noise differs, and its unsigned arithmetic wraps around as intended.
    uint32_t noise = 1;
    for (int64_t frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / rate;
        for (int channel = 0; channel < 2; ++channel) {
            noise = noise * 1664525u + 1013904223u;
            const double tone = 0.5 * std::sin(2.0 * M_PI * (220.0 + 110.0 * channel) * t) +
                                0.25 * std::sin(2.0 * M_PI * 1760.0 * t + channel) + 0.1 * std::sin(2.0 * M_PI * 5000.0 * t);
            // The tones reach at most 0.85 and the noise adds up to 0.075; doubled, that is as
            // much as 1.85, cut to 1.0. Scaling by 32767 afterwards keeps both ends within 16
            // bits.
            const double value = std::clamp(2.0 * (tone + 0.15 * (noise / 4294967296.0 - 0.5)), -1.0, 1.0);
            const auto code = static_cast<int16_t>(std::lround(value * 32767.0));
            std::memcpy(data.data() + (frame * 2 + channel) * 2, &code, 2);
        }
    }
    return data;
}

// The largest magnitude over all channels, where 1.0 is full scale. The bytes are read as 32-bit
// floats without a check, so the caller has to make sure of the format first.
double FloatPeak(const DecodedAudio& decoded) {
    double peak = 0.0;
    for (size_t at = 0; at + 4 <= decoded.bytes.size(); at += 4) {
        float value;
        std::memcpy(&value, decoded.bytes.data() + at, 4);
        peak = std::max(peak, std::fabs(static_cast<double>(value)));
    }
    return peak;
}

TEST_F(RenderToFileTest, LossyTypesDecodeBelowFullScaleFromALoudClippedInput) {
    for (const int rate : {44100, 48000, 96000}) {
        WavFields fields;
        fields.sampleRate = static_cast<uint32_t>(rate);
        const std::string input = scratch.File("loud-" + std::to_string(rate) + ".wav");
        WriteBytes(input, WavFile(fields, LoudClippedPcm16(rate, 4.0)));
        for (const char* extension : {".ogg", ".opus", ".mp3", ".m4a"}) {
            const std::string output = scratch.File("out-" + std::to_string(rate) + extension);
            const ToolRun written = RunTool(scratch, {"-o", output, input});
            ASSERT_EQ(written.ExitCode(), 0) << output << ": " << written.err;
            DecodedAudio decoded;
            std::string error;
            ASSERT_TRUE(DecodeReferenceAudio(output, &decoded, &error)) << output << ": " << error;
            // Needed before FloatPeak, which would read any other format as nonsense. Float
            // samples can also go above full scale, where integer ones would be clipped and hide
            // an overshoot.
            ASSERT_EQ(decoded.sampleFormat, "flt") << output;
            // The limiter's ceiling of -2 dBTP is a peak of about 0.79, so a decoder may overshoot
            // by some 2 dB before this fails.
            EXPECT_LE(FloatPeak(decoded), 1.0) << output;
            // What the encoder was given stays at the limiter's ceiling.
            EXPECT_THAT(written.out, testing::HasSubstr("true peak -2.0 dBTP")) << output;
        }
    }
}

TEST_F(RenderToFileTest, FailuresLeaveNoFileBehind) {
    const std::string input = Make("in.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 2.0));
    WriteBytes(scratch.File("taken.wav"), {'k', 'e', 'e', 'p'});
    WriteBytes(scratch.File("notes.txt"), {'t', 'e', 'x', 't'});
    std::filesystem::create_directory(scratch.File("folder.wav"));
    // The header names a format that the plain samples behind it are not in, so the file is
    // recognized as media, yet no sound can be decoded from it.
    WavFields labelledAc3;
    labelledAc3.formatTag = 0x2000;
    WriteBytes(scratch.File("ac3.wav"), WavFile(labelledAc3, SinePcm16(48000, 2, 48000)));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // The one limited case allows 65536 bytes, while 2 s of 16-bit stereo at 44100 Hz need
        // 352800, so writing fails well after it has begun.
        rlim_t fileSizeLimit;
        int exitCode;
        std::string message;
    };
    // Exit code 1 stands for a task that could not be done and 2 for arguments that make no sense,
    // such as an unknown type or -f without -o.
    const Case cases[] = {
        {"existing output", {"-o", scratch.File("taken.wav"), input}, RLIM_INFINITY, 1,
         "lumora-render: " + scratch.File("taken.wav") + ": already exists (-f overwrites it)\n"},
        {"directory that is a file", {"-o", scratch.File("notes.txt/loud.wav"), input}, RLIM_INFINITY, 1,
         "lumora-render: " + scratch.File("notes.txt/loud.wav") + ": cannot be written: Not a directory\n"},
        {"directory as output", {"-f", "-o", scratch.File("folder.wav"), input}, RLIM_INFINITY, 1,
         "lumora-render: " + scratch.File("folder.wav") + ": is a directory\n"},
        {"full disk midway", {"-o", scratch.File("loud.wav"), input}, 64 * 1024, 1,
         "lumora-render: " + scratch.File("loud.wav") + ": cannot be written: File too large\n"},
        {"unreadable input", {"-o", scratch.File("loud.wav"), scratch.File("notes.txt")}, RLIM_INFINITY, 1,
         "lumora-render: " + scratch.File("notes.txt") + ": the file is damaged or not a media file\n"},
        {"sound the decoder refuses", {"-o", scratch.File("loud.wav"), scratch.File("ac3.wav")}, RLIM_INFINITY, 1,
         "lumora-render: " + scratch.File("ac3.wav") + ": no sound could be decoded\n"},
        {"unknown type", {"-o", scratch.File("loud.aiff"), input}, RLIM_INFINITY, 2,
         "lumora-render: " + scratch.File("loud.aiff") + ": the name must end in"},
        {"-f without -o", {"-f", input}, RLIM_INFINITY, 2, "usage: lumora-render [-v] FILE\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(scratch, c.arguments, {{"SDL_AUDIODRIVER=dummy"}, c.fileSizeLimit});
        EXPECT_EQ(run.ExitCode(), c.exitCode) << c.name << ": " << run.err;
        // rfind from position 0 can match only at the start, so this checks a prefix; some of the
        // messages above give just the beginning of a longer text.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
        // The same five names must remain after every case, so this catches a half-written output
        // as well as any temporary file beside it.
        EXPECT_THAT(FilesIn(scratch.Path()), testing::ElementsAre("ac3.wav", "folder.wav", "in.wav", "notes.txt", "taken.wav")) << c.name;
        EXPECT_EQ(ReadText(scratch.File("taken.wav")), "keep") << c.name;
    }
}

// A film's other tracks are there to be written too, each in its own format.
TEST_F(RenderToFileTest, ATrackChosenWithAIsWrittenInItsOwnFormatAndTheLineSaysWhich) {
    FilmRecipe recipe;
    recipe.withVideo = false;
    recipe.seconds = 1.0;
    recipe.audio = {Tone(300.0, "eng", "", true), Tone(900.0, "ger")};
    // The second track differs from the first in rate and channels as well as in tone, so the
    // format in the tool's line shows which one was taken.
    recipe.audio[1].sampleRate = 44100;
    recipe.audio[1].channels = 1;
    std::string error;
    ASSERT_TRUE(WriteFilm(scratch.File("film.mkv"), recipe, &error)) << error;
    struct Case {
        const char* name;
        std::vector<std::string> options;
        double tone;
        const char* format;
    };
    const Case cases[] = {
        {"the default track", {}, 300.0, "WAV, 16-bit PCM, 48000 Hz, 2 channels, .* \\(track 1 of 2\\)\n"},
        {"-a 2", {"-a", "2"}, 900.0, "WAV, 16-bit PCM, 44100 Hz, 1 channels, .* \\(track 2 of 2\\)\n"},
    };
    for (const Case& c : cases) {
        const std::string output = scratch.File(std::string(c.name) + ".wav");
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", output, scratch.File("film.mkv")});
        const ToolRun written = RunTool(scratch, arguments);
        ASSERT_EQ(written.ExitCode(), 0) << c.name << ": " << written.err;
        EXPECT_THAT(written.out, testing::MatchesRegex("Wrote " + output + ": " + c.format)) << c.name;
        DecodedAudio decoded;
        ASSERT_TRUE(DecodeReferenceAudio(output, &decoded, &error)) << error;
        // The two tones add up to 1200 Hz, so 1200 minus the expected one is the other: 900 for
        // 300, and 300 for 900. The first count must cover nearly the whole second and the second
        // count must stay at zero.
        const ToneSwitchReading reading = ReadToneSwitch(decoded.bytes, decoded.channels, decoded.sampleRate, c.tone, 1200.0 - c.tone);
        EXPECT_GT(reading.beforeWindows, 90) << c.name << ": the track's own tone";
        EXPECT_EQ(reading.afterWindows, 0) << c.name << ": and never the other one";
    }
    struct Refused {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    // A track number beyond the last is known to be wrong only once the film is open, so it ends
    // with 1 and names the file. Zero, a word, and -a without -o are wrong by themselves and end
    // with 2 and the usage.
    const Refused refused[] = {
        {{"-a", "3", "-o", scratch.File("third.wav"), scratch.File("film.mkv")}, 1,
         "lumora-render: " + scratch.File("film.mkv") + ": has no audio track 3 (it has 2)\n"},
        {{"-a", "0", "-o", scratch.File("none.wav"), scratch.File("film.mkv")}, 2, "usage: lumora-render [-v] FILE\n"},
        {{"-a", "two", "-o", scratch.File("none.wav"), scratch.File("film.mkv")}, 2, "usage: lumora-render [-v] FILE\n"},
        {{"-a", "2", scratch.File("film.mkv")}, 2, "usage: lumora-render [-v] FILE\n"},
    };
    for (const Refused& r : refused) {
        const ToolRun run = RunTool(scratch, r.arguments);
        EXPECT_EQ(run.ExitCode(), r.exitCode) << r.arguments[1];
        EXPECT_EQ(run.err.rfind(r.message, 0), 0u) << r.arguments[1] << ": " << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.File("third.wav")));
}

TEST_F(RenderToFileTest, HelpStatesEveryOutputTypeAndItsConversions) {
    const ToolRun run = RunTool(scratch, {"--help"});
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(run.err, "");
    // These pieces are compared as they stand, spaces and line breaks included, so wrapping the
    // help text differently breaks the test even when its words stay the same.
    for (const char* stated : {"-o OUT", "-f", ".wav   exactly the samples the sound device would receive",
                               ".flac  16-bit sound as 16 bits, anything else rounded to 24 bits", ".ogg   Vorbis",
                               ".opus  Opus, resampled to 48 kHz", ".mp3   MP3", "at most stereo", ".m4a   AAC",
                               "true-peak limiter\n  at -2 dBTP", "beyond +24 dBFS"}) {
        EXPECT_THAT(run.out, testing::HasSubstr(stated));
    }
}

TEST_F(RenderToFileTest, OverwritesOnlyWithF) {
    const std::string input = Make("in.wav", AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5));
    WriteBytes(scratch.File("loud.flac"), {'o', 'l', 'd'});
    const ToolRun run = RunTool(scratch, {"-f", "-o", scratch.File("loud.flac"), input});
    ASSERT_EQ(run.ExitCode(), 0) << run.err;
    DecodedAudio decoded;
    std::string error;
    // The old content was no FLAC, so decoding succeeds only if the file was really replaced.
    EXPECT_TRUE(DecodeReferenceAudio(scratch.File("loud.flac"), &decoded, &error)) << error;
    EXPECT_THAT(FilesIn(scratch.Path()), testing::ElementsAre("in.wav", "loud.flac"));
}

// Whether the process has a file of the directory open other than `input`: the output it
// writes, named or not.
bool WritesInto(pid_t pid, const std::string& directory, const std::string& input) {
    // Each entry under /proc/PID/fd is a link to the open file, and a file without a name still
    // shows its directory there. The process may close a file or end meanwhile; the error code
    // keeps that from throwing, and an empty target matches nothing.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        // The slash after the directory keeps out siblings whose names merely begin the same way,
        // such as "/tmp/ab" for "/tmp/a".
        if (target.rfind(directory + "/", 0) == 0 && target != input && target.find("/stdout.txt") == std::string::npos &&
            target.find("/stderr.txt") == std::string::npos) {
            return true;
        }
    }
    return false;
}

// The output is open before the first sample is written; the AAC encoder then needs well
// over a second for this input, so the signal comes while the file is being written.
TEST_F(RenderToFileTest, NoSignalLeavesAFileBehind) {
    const std::string input = Make("in.flac", AudioRecipe("flac", "flac", "s16", 48000, 6, 20.0));
    // SIGKILL can't be caught, so for that one the tool gets no chance to remove anything: an
    // unfinished output must not have a name in the directory in the first place.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGKILL}) {
        const pid_t pid = StartTool(scratch, {"-o", scratch.File("loud.m4a"), input}, {});
        bool writing = false;
        // Polls every millisecond and gives up after 20000 tries, at least 20 s, so a tool that
        // never opens its output fails the test instead of hanging it.
        for (int tries = 0; tries < 20000 && !writing; ++tries) {
            writing = WritesInto(pid, scratch.Path(), input);
            if (!writing) std::this_thread::sleep_for(1ms);
        }
        // Only recorded, not asserted: leaving the test here would skip the kill and the waitpid
        // below and leave the child running.
        EXPECT_TRUE(writing) << strsignal(signal);
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        // The tool has to die of the signal itself. Ending with an exit code after tidying up
        // would not do, since a parent such as a shell tells the two apart.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": status " << status;
        EXPECT_THAT(FilesIn(scratch.Path()), testing::ElementsAre("in.flac")) << strsignal(signal);
    }
}

TEST_F(RenderToFileTest, NeverWritesOverItsInput) {
    const std::string input = Make("in.wav", AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5));
    const std::vector<uint8_t> original = ReadBytes(input);
    std::filesystem::create_symlink("in.wav", scratch.File("link.wav"));
    // A hard link is a second name for the same file with nothing to resolve, so comparing paths
    // doesn't reveal it; only the identity of the file, its device and inode, does.
    std::filesystem::create_hard_link(input, scratch.File("hard.wav"));
    // The first row has no -f and still expects exit code 2 rather than the 1 of an output that
    // exists, so the check against the input has to come first. The last row turns the roles
    // around, with the link as the input.
    const std::vector<std::vector<std::string>> runs = {
        {"-o", input, input},
        {"-f", "-o", input, input},
        {"-f", "-o", scratch.File("link.wav"), input},
        {"-f", "-o", scratch.File("hard.wav"), input},
        {"-f", "-o", input, scratch.File("link.wav")},
    };
    for (const std::vector<std::string>& arguments : runs) {
        const ToolRun run = RunTool(scratch, arguments);
        // Every row ends with the output followed by the input, so the output is the last but one.
        const std::string& output = arguments[arguments.size() - 2];
        EXPECT_EQ(run.ExitCode(), 2) << output;
        EXPECT_EQ(run.err, "lumora-render: " + output + ": is the file being read; the input is never overwritten\n");
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(ReadBytes(input) == original) << output;
        EXPECT_TRUE(std::filesystem::is_symlink(scratch.File("link.wav")));
        EXPECT_THAT(FilesIn(scratch.Path()), testing::ElementsAre("hard.wav", "in.wav", "link.wav")) << output;
    }
}

// An output name that is a link to nothing exists: it is refused at once as any other name
// that exists, and -f replaces the link itself.
TEST_F(RenderToFileTest, ALinkToNothingIsRefusedAtOnceAndReplacedWithF) {
    const std::string input = Make("in.wav", AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5));
    // Nothing named "gone.wav" exists, so a check that follows links would call the name free.
    // Seeing it as taken means looking at the link itself.
    std::filesystem::create_symlink("gone.wav", scratch.File("loud.wav"));
    const ToolRun refused = RunTool(scratch, {"-o", scratch.File("loud.wav"), input});
    EXPECT_EQ(refused.ExitCode(), 1);
    EXPECT_EQ(refused.err, "lumora-render: " + scratch.File("loud.wav") + ": already exists (-f overwrites it)\n");
    EXPECT_TRUE(std::filesystem::is_symlink(scratch.File("loud.wav")));
    const ToolRun replaced = RunTool(scratch, {"-f", "-o", scratch.File("loud.wav"), input});
    ASSERT_EQ(replaced.ExitCode(), 0) << replaced.err;
    EXPECT_FALSE(std::filesystem::is_symlink(scratch.File("loud.wav")));
    EXPECT_FALSE(WaveData(ReadBytes(scratch.File("loud.wav"))).empty());
    // No "gone.wav" may appear: the tool must put a new file in the link's place, not write
    // through it to its target.
    EXPECT_THAT(FilesIn(scratch.Path()), testing::ElementsAre("in.wav", "loud.wav"));
}

TEST_F(RenderToFileTest, WritesANameOfTheLongestLength) {
    const std::string input = Make("in.wav", AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5));
    // With the four characters of ".wav" this is exactly NAME_MAX, 255 on Linux. A temporary name
    // made by adding anything to the output's name would be too long to create.
    const std::string name = std::string(NAME_MAX - 4, 'a') + ".wav";
    const ToolRun run = RunTool(scratch, {"-o", scratch.File(name), input});
    ASSERT_EQ(run.ExitCode(), 0) << run.err;
    EXPECT_THAT(FilesIn(scratch.Path()), testing::ElementsAre(name, "in.wav"));
}

// Encoders of whole frames are given one even for a sample or two, so that the file decodes.
TEST_F(RenderToFileTest, AFewSamplesMakeFilesThatDecode) {
    for (const int frames : {1, 2, 3}) {
        const std::string input = scratch.File(std::to_string(frames) + ".wav");
        WriteBytes(input, WavFile(WavFields{}, SinePcm16(frames, 2, 48000)));
        for (const char* type : {".opus", ".m4a", ".ogg", ".mp3", ".flac", ".wav"}) {
            const std::string output = scratch.File(std::to_string(frames) + "-loud" + type);
            const ToolRun run = RunTool(scratch, {"-o", output, input});
            ASSERT_EQ(run.ExitCode(), 0) << output << ": " << run.err;
            DecodedAudio decoded;
            std::string error;
            ASSERT_TRUE(DecodeReferenceAudio(output, &decoded, &error)) << output << ": " << error;
            // At least, not exactly: encoders that work in whole frames pad their output, so more
            // samples may come back than went in.
            EXPECT_GE(decoded.bytes.size() / decoded.bytesPerSample / decoded.channels, static_cast<size_t>(frames)) << output;
        }
    }
}

// A file cut short is damaged, not silent: what decodes is played and written, and the tool
// says where the stream ended.
TEST_F(RenderToFileTest, ACutFileKeepsWhatDecodes) {
    const std::string whole = Make("whole.flac", AudioRecipe("flac", "flac", "s16", 44100, 2, 10.0));
    const std::vector<uint8_t> bytes = ReadBytes(whole);
    const std::string cut = scratch.File("cut.flac");
    // Keeps the first four tenths of the bytes. The header stays whole and still states the full
    // 10 s, which is how the tool can tell that the stream ended early.
    WriteBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(bytes.size() * 4 / 10)));
    DecodedAudio stated;
    DecodedAudio reference;
    std::string error;
    ASSERT_TRUE(DecodeReferenceAudio(whole, &stated, &error)) << error;
    ASSERT_TRUE(DecodeReferenceAudio(cut, &reference, &error)) << error;
    const size_t decodedFrames = reference.bytes.size() / 4;
    char note[256];
    // The expected note is built from two decodings: that of the cut file gives the place where it
    // ended and that of the whole one the length stated, here 10.00 s. Both divide by 4 bytes, a
    // 16-bit stereo frame.
    std::snprintf(note, sizeof note, "lumora-render: %s: stream ended at %.2f s of %.2f s stated\n", cut.c_str(),
                  static_cast<double>(decodedFrames) / 44100, static_cast<double>(stated.bytes.size() / 4) / 44100);

    const ToolRun played = RunTool(scratch, {cut});
    // A stream that ends early is reported on standard error but still counts as played, so the
    // exit code stays 0.
    EXPECT_EQ(played.ExitCode(), 0) << played.err;
    EXPECT_THAT(played.out, testing::HasSubstr("Played to the end.\n"));
    EXPECT_THAT(played.err, testing::HasSubstr(note));
    const ToolRun written = RunTool(scratch, {"-o", scratch.File("loud.wav"), cut});
    ASSERT_EQ(written.ExitCode(), 0) << written.err;
    EXPECT_THAT(written.err, testing::HasSubstr(note));
    // Exactly the frames that decode are written: nothing is lost at the cut, and no silence fills
    // the file up to the stated length.
    EXPECT_EQ(WaveData(ReadBytes(scratch.File("loud.wav"))).size() / 4, decodedFrames);
}

// The line is drawn every 250 ms: the AAC encoder needs about a second for this input.
TEST_F(RenderToFileTest, ShowsProgressOnATerminalAndClearsIt) {
    const std::string input = Make("in.flac", AudioRecipe("flac", "flac", "s16", 48000, 6, 20.0));
    int terminal = -1;
    // The child gets a new pseudo-terminal as its standard input, output and error, which makes
    // the tool draw its progress line; the parent reads what it shows through `terminal`.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int outFd = open(scratch.File("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Takes standard output off the terminal again, so that `shown` holds only what the tool
        // writes to standard error.
        dup2(outFd, STDOUT_FILENO);
        execl(LUMORA_RENDER, LUMORA_RENDER, "-o", scratch.File("loud.m4a").c_str(), input.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    ssize_t got = 0;
    // The terminal reports an error once the child has closed it.
    while ((got = read(terminal, buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<size_t>(got));
    close(terminal);
    int status = 0;
    // Waiting comes after the reading has ended. The other way round, a child that had filled the
    // terminal's buffer would block in its write and never exit.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    // A drawn line starts by going back to the first column and erasing to the end, then gives the
    // percentage, the time and the speed. One such line anywhere is enough, as their number
    // depends on how fast the machine encodes.
    EXPECT_THAT(shown, testing::ContainsRegex("\r\033\\[K +[0-9]+%  0:00:[0-9][0-9]\\.[0-9]  [0-9]+\\.[0-9]x real time"));
    EXPECT_THAT(shown, testing::EndsWith("\r\033[K")) << "the line is cleared at the end";
    EXPECT_THAT(ReadText(scratch.File("stdout.txt")), testing::StartsWith("Wrote "));
}

}  // namespace
