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
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "tests/support/broken_media.h"
#include "tests/support/test_media.h"

namespace {

using namespace std::chrono_literals;

struct ToolRun {
    int status = -1;  // as waitpid gives it
    std::string out;
    std::string err;
    int ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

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
    std::vector<std::string> command = {LUMORA_RENDER};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::string out = scratch.File("stdout.txt");
    const std::string err = scratch.File("stderr.txt");
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    for (const std::string& entry : options.environment) putenv(const_cast<char*>(entry.c_str()));
    const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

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
        if (name != "stdout.txt" && name != "stderr.txt") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The data chunk of a WAV file.
std::vector<uint8_t> WaveData(const std::vector<uint8_t>& file) {
    size_t at = 12;
    while (at + 8 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, "data", 4) == 0) {
            const size_t end = std::min(file.size(), at + 8 + size);
            return std::vector<uint8_t>(file.begin() + static_cast<ptrdiff_t>(at + 8), file.begin() + static_cast<ptrdiff_t>(end));
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// What the device played is silence, then exactly `data`, then silence (its last period's
// padding).
::testing::AssertionResult PlayedBetweenSilences(const std::vector<uint8_t>& played, const std::vector<uint8_t>& data,
                                                 uint8_t silence) {
    if (data.empty()) return ::testing::AssertionFailure() << "no samples were written";
    const auto start = std::search(played.begin(), played.end(), data.begin(), data.end());
    if (start == played.end()) return ::testing::AssertionFailure() << "the written samples are not what the device played";
    const auto isSilence = [&](uint8_t byte) { return byte == silence; };
    if (!std::all_of(played.begin(), start, isSilence)) return ::testing::AssertionFailure() << "the device played more before";
    if (!std::all_of(start + static_cast<ptrdiff_t>(data.size()), played.end(), isSilence)) {
        return ::testing::AssertionFailure() << "the device played more after";
    }
    return ::testing::AssertionSuccess();
}

std::string FileTag(const std::string& path, const char* key) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return "";
    std::string value;
    const AVDictionary* places[] = {format->metadata, format->nb_streams > 0 ? format->streams[0]->metadata : nullptr};
    for (const AVDictionary* place : places) {
        const AVDictionaryEntry* entry = av_dict_get(place, key, nullptr, 0);
        if (entry != nullptr && value.empty()) value = entry->value;
    }
    avformat_close_input(&format);
    return value;
}

class RenderToFileTest : public testing::Test {
protected:
    std::string Make(const std::string& name, MediaRecipe recipe) {
        std::string error;
        EXPECT_TRUE(WriteTestMedia(scratch.File(name), recipe, &error)) << error;
        return scratch.File(name);
    }

    ScratchDirectory scratch;
};

struct LayoutCase {
    const char* name;
    MediaRecipe recipe;
};

void PrintTo(const LayoutCase& test, std::ostream* out) { *out << test.name; }

class WaveLayoutTest : public RenderToFileTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(WaveLayoutTest, HoldsExactlyWhatTheDeviceReceives) {
    const MediaRecipe& recipe = GetParam().recipe;
    if (!EncoderAvailable(recipe.audioEncoder)) GTEST_SKIP() << "no encoder " << recipe.audioEncoder;
    const std::string input = Make(std::string("in.") + recipe.container, recipe);
    const ToolRun played = RunTool(scratch, {input}, {{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + scratch.File("played.raw")}});
    ASSERT_EQ(played.ExitCode(), 0) << played.err;
    const ToolRun written = RunTool(scratch, {"-o", scratch.File("loud.wav"), input});
    ASSERT_EQ(written.ExitCode(), 0) << written.err;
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
    const auto sound = std::find_if(data.begin(), data.end(), [&](uint8_t byte) { return byte != silence; });
    return static_cast<double>((sound - data.begin()) / frameBytes) / rate;
}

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
    recipe.withVideo = test.withVideo > 0.0;
    recipe.videoSeconds = test.withVideo;
    const std::string input = Make("in.mkv", recipe);
    const ToolRun played = RunTool(scratch, {input}, {{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + scratch.File("played.raw")}});
    ASSERT_EQ(played.ExitCode(), 0) << played.err;
    const ToolRun written = RunTool(scratch, {"-o", scratch.File("loud.wav"), input});
    ASSERT_EQ(written.ExitCode(), 0) << written.err;
    const std::vector<uint8_t> data = WaveData(ReadBytes(scratch.File("loud.wav")));
    const bool eightBits = std::string(test.encoder) == "pcm_u8";
    const uint8_t silence = eightBits ? 0x80 : 0x00;
    const int frameBytes = eightBits ? 2 : 4;
    EXPECT_TRUE(PlayedBetweenSilences(ReadBytes(scratch.File("played.raw")), data, silence));
    EXPECT_NEAR(LeadingSilenceSeconds(data, silence, frameBytes, 48000), test.firstSound, 0.03);
    EXPECT_NEAR(static_cast<double>(data.size() / frameBytes) / 48000, test.dataSeconds, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Files, TimedWaveTest,
    testing::Values(TimedCase{"audio_half_a_second_late", "pcm_s16le", 0.5, 0.0, 0.0, 3.0, 0.5, 2.5},
                    TimedCase{"audio_gap_of_a_second", "pcm_s16le", 0.0, 1.0, 1.0, 0.0, 0.0, 3.0},
                    TimedCase{"unsigned_8_bit_audio_late", "pcm_u8", 0.5, 0.0, 0.0, 3.0, 0.5, 2.5}),
    [](const testing::TestParamInfo<TimedCase>& info) { return std::string(info.param.name); });

int32_t Rounded24(uint8_t value) { return (value - 128) * 65536; }
int32_t Rounded24(int32_t value) { return static_cast<int32_t>(std::min<int64_t>((int64_t{value} + 128) >> 8, 8388607)); }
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
        std::memcpy(&value, data.data() + i * sizeof value, sizeof value);
        samples[i] = Rounded24(value);
    }
    return samples;
}

std::vector<int32_t> DecodedFlac24(const DecodedAudio& decoded) {
    std::vector<int32_t> samples(decoded.bytes.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        int32_t value;
        std::memcpy(&value, decoded.bytes.data() + i * 4, 4);
        samples[i] = value >> 8;
    }
    return samples;
}

TEST_F(RenderToFileTest, FlacHoldsTheDevicesSamplesAtItsBitDepth) {
    struct Case {
        const char* name;
        MediaRecipe recipe;
        const char* depth;
        // The WAV's samples as 24 bits; null where FLAC holds them as they are (16 bits).
        std::vector<int32_t> (*as24Bits)(const std::vector<uint8_t>& data);
    };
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
    const Case cases[] = {
        {"loud.ogg", 2, 44100, 2, 44100},
        {"loud.opus", 2, 44100, 2, 48000},
        {"three.opus", 3, 48000, 3, 48000},
        {"four.ogg", 4, 48000, 4, 48000},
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
    EXPECT_THAT(written.out, testing::MatchesRegex("Wrote " + scratch.File("loud.wav") +
                                                   ": WAV, 16-bit PCM, 44100 Hz, 2 channels, 1\\.0[0-9][0-9] s, "
                                                   "peak -?[0-9]+\\.[0-9] dBFS, -?[0-9]+\\.[0-9] LUFS\n"));
    EXPECT_EQ(written.err, "") << "no progress line when standard error is no terminal";
    // The peak it tells is the written samples' own.
    const std::vector<uint8_t> data = WaveData(ReadBytes(scratch.File("loud.wav")));
    int peak = 0;
    for (size_t at = 0; at + 2 <= data.size(); at += 2) {
        int16_t value;
        std::memcpy(&value, data.data() + at, 2);
        peak = std::max(peak, std::abs(static_cast<int>(value)));
    }
    char told[32];
    std::snprintf(told, sizeof told, "peak %.1f dBFS", 20.0 * std::log10(peak / 32768.0));
    EXPECT_THAT(written.out, testing::HasSubstr(told));
}

TEST_F(RenderToFileTest, FailuresLeaveNoFileBehind) {
    const std::string input = Make("in.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 2.0));
    WriteBytes(scratch.File("taken.wav"), {'k', 'e', 'e', 'p'});
    WriteBytes(scratch.File("notes.txt"), {'t', 'e', 'x', 't'});
    std::filesystem::create_directory(scratch.File("folder.wav"));
    WavFields labelledAc3;
    labelledAc3.formatTag = 0x2000;
    WriteBytes(scratch.File("ac3.wav"), WavFile(labelledAc3, SinePcm16(48000, 2, 48000)));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        rlim_t fileSizeLimit;
        int exitCode;
        std::string message;
    };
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
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_THAT(FilesIn(scratch.Path()), testing::ElementsAre("ac3.wav", "folder.wav", "in.wav", "notes.txt", "taken.wav")) << c.name;
        EXPECT_EQ(ReadText(scratch.File("taken.wav")), "keep") << c.name;
    }
}

TEST_F(RenderToFileTest, HelpStatesEveryOutputTypeAndItsConversions) {
    const ToolRun run = RunTool(scratch, {"--help"});
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(run.err, "");
    for (const char* stated : {"-o OUT", "-f", ".wav   exactly the samples the sound device would receive",
                               ".flac  16-bit sound as 16 bits, anything else rounded to 24 bits", ".ogg   Vorbis",
                               ".opus  Opus, resampled to 48 kHz", ".mp3   MP3", "at most stereo", ".m4a   AAC"}) {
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
    EXPECT_TRUE(DecodeReferenceAudio(scratch.File("loud.flac"), &decoded, &error)) << error;
    EXPECT_THAT(FilesIn(scratch.Path()), testing::ElementsAre("in.wav", "loud.flac"));
}

// The temporary file is made before the first sample is written; the AAC encoder then needs
// well over a second for this input, so the signal comes while the file is being written.
TEST_F(RenderToFileTest, AnInterruptRemovesTheTemporaryFile) {
    const std::string input = Make("in.flac", AudioRecipe("flac", "flac", "s16", 48000, 6, 20.0));
    for (const int signal : {SIGTERM, SIGINT}) {
        const pid_t pid = StartTool(scratch, {"-o", scratch.File("loud.m4a"), input}, {});
        bool temporarySeen = false;
        for (int tries = 0; tries < 20000 && !temporarySeen; ++tries) {
            for (const std::string& name : FilesIn(scratch.Path())) temporarySeen = temporarySeen || name.rfind(".loud.m4a.", 0) == 0;
            if (!temporarySeen) std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(temporarySeen);
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_THAT(FilesIn(scratch.Path()), testing::ElementsAre("in.flac"));
    }
}

TEST_F(RenderToFileTest, ShowsProgressOnATerminalAndClearsIt) {
    const std::string input = Make("in.flac", AudioRecipe("flac", "flac", "s16", 48000, 6, 5.0));
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int outFd = open(scratch.File("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_THAT(shown, testing::ContainsRegex("\r\033\\[K +[0-9]+%  0:00:[0-9][0-9]\\.[0-9]  [0-9]+\\.[0-9]x real time"));
    EXPECT_THAT(shown, testing::EndsWith("\r\033[K")) << "the line is cleared at the end";
    EXPECT_THAT(ReadText(scratch.File("stdout.txt")), testing::StartsWith("Wrote "));
}

}  // namespace
