// Whole-pipeline playback: real files through source -> amplifier -> SDL disk device, the
// way the player builds its graph. What the device played must be the independently decoded
// input passed through the amplifier's ProcessBuffer from a fresh gain state, sample for
// sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "amplifier/add_amplifier.h"
#include "amplifier/gain_state_for_testing.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/media/audio/audio_renderer.h"
#include "platform/media/graph/detail/graph_pins.h"
#include "tests/support/amplified_reference.h"
#include "tests/support/broken_media.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// The name serves twice: with the container as extension it becomes the media file's name, and the
// suite uses it as the test's name. It must therefore be unique in the table and hold only
// letters, digits and underscores, as GoogleTest demands.
struct PlaybackCase {
    const char* name;
    MediaRecipe recipe;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlaybackCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PlaybackCase& test, std::ostream* out) { *out << test.name; }

MediaRecipe Tagged(MediaRecipe recipe) {
    recipe.tags = {{"title", "Test Title"}, {"artist", "Test Artist"}, {"comment", "Test Comment"}, {"copyright", "Test Copyright"}};
    return recipe;
}

MediaRecipe WithVideo(MediaRecipe recipe) {
    recipe.withVideo = true;
    return recipe;
}

// A test goes through the helpers in a fixed order: Make or WriteBytes for the input, Build,
// ResetGainStateForTesting if the gain matters, Run, the wait for EC_COMPLETE, and Played last,
// because it gives up the graph. Expected can still be called after that, since it needs only the
// reference.
class PlaybackTest : public testing::Test {
protected:
    void SetUp() override { UseDiskAudio(scratch.File("played.raw")); }

    // Each call replaces the reference, so Expected speaks of the file made last. The checks are
    // EXPECT and not ASSERT because ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    std::string Make(const std::string& name, const MediaRecipe& recipe) {
        std::string error;
        EXPECT_TRUE(WriteTestMedia(scratch.File(name), recipe, &error)) << error;
        EXPECT_TRUE(DecodeReferenceAudio(scratch.File(name), &reference, &error)) << error;
        return scratch.File(name);
    }

    // The player's graph: the amplifier first, then the file.
    HRESULT Build(const std::string& path) {
        // A second call in one test starts from a new graph, so nothing rendered before is in it.
        // The result of RenderFile is handed back unchecked because some tests expect it to fail;
        // the graph then stays for them to inspect.
        graph = NewGraph();
        ComPtr<IBaseFilter> amplifier;
        EXPECT_EQ(AddAmplifier(graph.Get(), amplifier.Put()), S_OK);
        graph.As(IID_IMediaControl, &control);
        graph.As(IID_IMediaPosition, &position);
        // Each byte of the path becomes one UTF-16 unit, which is right for ASCII paths only.
        return graph->RenderFile(std::u16string(path.begin(), path.end()).c_str(), nullptr);
    }

    // Drops the graph, which closes the device, and returns what it played.
    std::vector<uint8_t> Played() {
        // All three pointers hold the same graph. One left set would keep it alive, and the
        // capture could be read before the device has finished it. Control and position are null
        // afterwards, until the next Build.
        control.Reset();
        position.Reset();
        graph.Reset();
        return ReadBytes(scratch.File("played.raw"));
    }

    // The first frame counts from the start of the decoded audio. It is a frame and not a byte or
    // a sample, so 1.25 s at 44100 Hz is 55125 whatever the channel count.
    std::vector<uint8_t> Expected(size_t firstFrame = 0) const { return AmplifiedReference(reference, firstFrame); }
    // The time is in units of 100 ns, UNITS of them to a second. It stays 0 if the clock writes
    // nothing.
    static REFERENCE_TIME TimeOf(IReferenceClock* clock) {
        REFERENCE_TIME time = 0;
        clock->GetTime(&time);
        return time;
    }
    // The leading colons are needed: inside the class the plain name finds this member, which
    // takes no argument, and hides the free function.
    size_t DeviceFrameBytes() const { return ::DeviceFrameBytes(reference); }
    // Zero cannot be assumed for every format, as unsigned 8-bit audio rests at 128.
    uint8_t Silence() const { return DeviceSilence(reference); }

    // Members are destroyed in reverse order, so the runtime, declared first, outlives the graph
    // and the interfaces below it even when a test ends early without calling Played.
    MediaRuntime runtime;
    ScratchDirectory scratch;
    DecodedAudio reference;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaPosition> position;
};

class PlaybackTableTest : public PlaybackTest, public testing::WithParamInterface<PlaybackCase> {};

TEST_P(PlaybackTableTest, DevicePlaysEveryDecodedSampleAmplifiedOnceInOrder) {
    const MediaRecipe& recipe = GetParam().recipe;
    // This comes before Make, which would report a missing encoder as a failure instead of a skip.
    if (!EncoderAvailable(recipe.audioEncoder)) GTEST_SKIP() << "no encoder " << recipe.audioEncoder;
    const std::string path = Make(std::string(GetParam().name) + "." + recipe.container, recipe);
    // Comparing with S_OK, and not merely testing for success, also rejects the success codes that
    // mean a partly rendered file.
    ASSERT_EQ(Build(path), S_OK) << "every stream, the video too";
    int bits = 0, tag = 0, channels = 0, rate = 0;
    ASSERT_TRUE(RendererInputType(graph.Get(), &bits, &tag, &channels, &rate));
    EXPECT_EQ(bits, reference.bytesPerSample * 8) << "the decoder's own layout is kept";
    EXPECT_EQ(channels, recipe.channels);
    EXPECT_EQ(rate, recipe.sampleRate);
    // The reference is amplified from a fresh gain state, so the run must start from one as well;
    // otherwise gain left by earlier audio would change the samples.
    ResetGainStateForTesting();
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    // Silence at the ends is cut from both sides in the same way, as the device may play some
    // before and after the stream. The sizes are compared first, and the contents with a plain ==,
    // so that a failure does not print whole buffers.
    const std::vector<uint8_t> played = SoundingPart(Played(), DeviceFrameBytes(), Silence());
    const std::vector<uint8_t> expected = SoundingPart(Expected(), DeviceFrameBytes(), Silence());
    ASSERT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected);
}

// The cases range from 8-bit to 64-bit samples, from one to six channels and from 8 to 192 kHz,
// with lossless and lossy codecs and one file that also has video.
INSTANTIATE_TEST_SUITE_P(Formats, PlaybackTableTest,
    testing::Values(PlaybackCase{"wav_u8_mono_8k", AudioRecipe("wav", "pcm_u8", "", 8000, 1)},
                    PlaybackCase{"wav_s16_stereo_44k_tags", Tagged(AudioRecipe("wav", "pcm_s16le", "", 44100, 2))},
                    PlaybackCase{"wav_s32_surround_48k", AudioRecipe("wav", "pcm_s32le", "", 48000, 6)},
                    PlaybackCase{"wav_f32_stereo_96k", AudioRecipe("wav", "pcm_f32le", "", 96000, 2)},
                    PlaybackCase{"wav_f64_mono_192k", AudioRecipe("wav", "pcm_f64le", "", 192000, 1)},
                    PlaybackCase{"flac_s16_stereo_44k_tags", Tagged(AudioRecipe("flac", "flac", "s16", 44100, 2))},
                    PlaybackCase{"flac_s32_surround_96k", AudioRecipe("flac", "flac", "s32", 96000, 6)},
                    PlaybackCase{"vorbis_stereo_44k_tags", Tagged(AudioRecipe("ogg", "libvorbis", "", 44100, 2))},
                    PlaybackCase{"opus_surround_48k", AudioRecipe("ogg", "libopus", "", 48000, 6)},
                    PlaybackCase{"mp3_stereo_32k", AudioRecipe("mp3", "libmp3lame", "", 32000, 2)},
                    PlaybackCase{"aac_h264_mp4_stereo_44k_tags", Tagged(WithVideo(AudioRecipe("mp4", "aac", "", 44100, 2)))}),
    [](const testing::TestParamInfo<PlaybackCase>& info) { return std::string(info.param.name); });

TEST_F(PlaybackTest, SeekBeforeStartingPlaysFromExactlyThere) {
    const std::string path = Make("seek.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 2.0));
    ASSERT_EQ(Build(path), S_OK);
    // The position is set before Run, so no earlier audio may reach the device: the capture has to
    // begin at the target.
    ASSERT_EQ(position->put_CurrentPosition(1.25), S_OK);
    ResetGainStateForTesting();
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    const std::vector<uint8_t> played = SoundingPart(Played(), 4, 0);
    // 44100 * 5 / 4 is frame 55125, the target of 1.25 s; 33075 frames of the 2 s remain. A frame
    // has 4 bytes, two channels of 16 bits, and 16-bit silence is 0.
    EXPECT_TRUE(played == SoundingPart(Expected(44100 * 5 / 4), 4, 0));
}

// The amplifier never changes a sample's sign, so the signs tell which input samples were
// played whatever the gain did after the flush.
std::vector<bool> Signs(const std::vector<uint8_t>& bytes) {
    // There is one entry per sample, so a stereo frame gives two. Zero counts as not negative.
    std::vector<bool> signs(bytes.size() / 2);
    for (size_t i = 0; i < signs.size(); ++i) {
        int16_t value;
        std::memcpy(&value, bytes.data() + i * 2, 2);
        signs[i] = value < 0;
    }
    return signs;
}

TEST_F(PlaybackTest, SeekWhilePlayingContinuesAtTheTargetWithNothingLostOrRepeated) {
    const std::string path = Make("seek.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 2.5));
    ASSERT_EQ(Build(path), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    std::this_thread::sleep_for(500ms);
    // The gain state is not reset in this test: what the amplifier does around the flush cannot be
    // predicted from the input, so only signs are compared.
    ASSERT_EQ(position->put_CurrentPosition(1.5), S_OK);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    // The stream from the target on ends the capture; before it, the start and whatever
    // silence the device played while the seek was on its way.
    const std::vector<uint8_t> bytes = SoundingPart(Played(), 4, 0);
    // The bytes from 1.5 s to the end: 441000 for the whole 2.5 s less 66150 frames of 4 bytes,
    // which leaves 176400, or one second. They are counted back from the end because the length of
    // the silence before them is not known.
    const size_t rest = reference.bytes.size() - 44100 * 3 / 2 * 4;
    ASSERT_GT(bytes.size(), rest);
    const std::vector<bool> after = Signs({bytes.end() - static_cast<ptrdiff_t>(rest), bytes.end()});
    const std::vector<bool> input = Signs(reference.bytes);
    EXPECT_TRUE(std::equal(after.begin(), after.end(), input.end() - static_cast<ptrdiff_t>(after.size())))
        << "the stream goes on at the target, nothing lost or repeated";
    // What precedes the tail is the played start followed by the seek's silence, so it is trimmed
    // a second time.
    const std::vector<bool> before = Signs(SoundingPart({bytes.begin(), bytes.end() - static_cast<ptrdiff_t>(rest)}, 4, 0));
    // These are samples, not frames: 22050 of them are a quarter of a second in stereo, half of
    // the time slept before the seek.
    ASSERT_GT(before.size(), 44100u / 2) << "the start played before the seek";
    // The start must be shorter than the 1.5 s before the target, 132300 samples. This also keeps
    // the comparison below from reading past the end of the input.
    ASSERT_LT(before.size(), input.size() - after.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), input.begin())) << "from the stream's start";
}

TEST_F(PlaybackTest, PauseAndResumeLoseNothing) {
    const std::string path = Make("pause.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 1.5));
    ASSERT_EQ(Build(path), S_OK);
    ResetGainStateForTesting();
    ASSERT_EQ(control->Run(), S_OK);
    std::this_thread::sleep_for(400ms);
    ASSERT_EQ(control->Pause(), S_OK);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    // The capture may differ from the expected stream by a single inserted stretch. Its position
    // is not fixed, since the pause falls wherever the device happened to be.
    const SilentStretch pause = OneSilentStretch(Played(), Expected(), 4, 0);
    EXPECT_TRUE(pause.silent) << "the stream and the pause's silence, nothing else, from frame " << pause.sharedStart;
    // 8820 frames are 0.2 s, which leaves 0.1 s of the 0.3 s pause as slack for timing.
    EXPECT_GT(pause.playedFrames, 44100u / 5) << "the device played silence while paused";
    EXPECT_EQ(pause.expectedFrames, 0u) << "nothing lost";
}

TEST_F(PlaybackTest, MoreThanEightChannelsPlayMixedDownToSevenOneThroughTheAmplifier) {
    for (const int channels : {9, 16}) {
        const std::string path = scratch.File(std::to_string(channels) + ".wav");
        // The file is written directly and not through Make, so there is no reference here: the
        // test checks the layout and the number of frames, not the sample values.
        ASSERT_TRUE(WriteBytes(path, WavFile(WavFields{1, static_cast<uint16_t>(channels), 8000, 16},
                                             SinePcm16(4000, channels, 8000))));
        ASSERT_EQ(Build(path), S_OK) << channels;
        int bits = 0, tag = 0, played = 0, rate = 0;
        ASSERT_TRUE(RendererInputType(graph.Get(), &bits, &tag, &played, &rate));
        EXPECT_EQ(played, 8);
        EXPECT_EQ(tag, WAVE_FORMAT_IEEE_FLOAT);
        ComPtr<IBaseFilter> amplifier;
        ASSERT_EQ(graph->FindFilterByName(u"Amplifier", amplifier.Put()), S_OK);
        // An unconnected pin would mean that the audio found a way around the amplifier.
        for (const ComPtr<IPin>& pin : PinsOf(amplifier.Get(), PINDIR_INPUT)) EXPECT_TRUE(PeerOf(pin.Get())) << channels;
        for (const ComPtr<IPin>& pin : PinsOf(amplifier.Get(), PINDIR_OUTPUT)) EXPECT_TRUE(PeerOf(pin.Get())) << channels;
        ASSERT_EQ(control->Run(), S_OK);
        EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
        // The device frame is 8 channels of 4-byte floats, 32 bytes.
        const size_t frames = SoundingPart(Played(), 8 * 4, 0).size() / (8 * 4);
        // Every frame but the first, at which the 440 Hz sine is exactly zero.
        EXPECT_EQ(frames, 4000u - 1u) << channels;
    }
}

// The amplifier refuses fewer than 8 samples per second; such audio once went straight to
// the device around it.
TEST_F(PlaybackTest, AudioTheAmplifierCannotTakeIsNotPlayedAtAll) {
    // Over all channels these make 7, 6 and 1 samples per second, each below the limit of 8.
    const std::pair<uint16_t, uint32_t> layouts[] = {{1, 7}, {2, 3}, {1, 1}};
    for (const auto& [channels, rate] : layouts) {
        const std::string path = scratch.File("slow.wav");
        ASSERT_TRUE(WriteBytes(path, WavFile(WavFields{1, channels, rate, 16}, SinePcm16(20, channels, 8000))));
        EXPECT_EQ(Build(path), VFW_E_UNSUPPORTED_STREAM) << channels << " x " << rate;
        ComPtr<IBaseFilter> renderer;
        // The failed rendering must also take its renderer out again; Build keeps the graph, so
        // that can be looked up here.
        EXPECT_EQ(graph->FindFilterByName(u"Audio Renderer", renderer.Put()), VFW_E_NOT_FOUND);
    }
}

// An unplugged headset stops its device; the renderer goes on on the default device. The
// disk driver starts its file afresh when the device is reopened, so the file holds exactly
// what the new device played.
TEST_F(PlaybackTest, ALostDeviceIsReplacedAndPlaybackGoesOnWhereItWas) {
    const std::string path = Make("long.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 2.0));
    ASSERT_EQ(Build(path), S_OK);
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(graph->FindFilterByName(u"Audio Renderer", renderer.Put()), S_OK);
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(renderer.As(IID_IReferenceClock, &clock), S_OK);
    const auto now = [&] { return TimeOf(clock.Get()); };
    ResetGainStateForTesting();
    ASSERT_EQ(control->Run(), S_OK);
    // Waiting on the stream's own clock, not on wall time, makes sure that half a second has been
    // played before the device is replaced.
    ASSERT_TRUE(WaitUntil([&] { return now() >= UNITS / 2; }));
    const REFERENCE_TIME before = now();
    // The cast is unchecked and relies on the filter of this name being an AudioRenderer.
    static_cast<AudioRenderer*>(renderer.Get())->ReopenLostDevice();
    const REFERENCE_TIME after = now();
    EXPECT_GE(after, before) << "the clock never goes back";
    EXPECT_LT(after - before, UNITS / 5) << "nor jumps ahead";
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    EXPECT_GE(now(), 2 * UNITS - UNITS / 10) << "the clock went on to the end";
    const std::vector<uint8_t> played = SoundingPart(Played(), 4, 0);
    const std::vector<uint8_t> expected = SoundingPart(Expected(), 4, 0);
    ASSERT_GT(played.size(), 0u);
    // A shorter capture shows that the file was started afresh. It also keeps the iterator below
    // within the expected bytes.
    ASSERT_LT(played.size(), expected.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), expected.end() - static_cast<std::ptrdiff_t>(played.size())))
        << "the new device plays the rest of the stream, nothing repeated or lost";
    // The clock time is taken as the place in the stream: at 0.5 s it gives 22050 frames, so about
    // 66150 of the 88200 should follow on the new device. The tolerance of 4410 frames is 0.1 s.
    const double framesBefore = static_cast<double>(after) * 44100 / UNITS;
    EXPECT_NEAR(static_cast<double>(played.size() / 4), static_cast<double>(expected.size() / 4) - framesBefore, 4410);
}

// A real loss, found and handled without anyone asking: the disk driver's write fails at the
// file's size limit and SDL stops the device, as it stops one that went away. The new device
// starts the file afresh, and the rest of the stream fits in it.
TEST_F(PlaybackTest, AFailingDeviceIsReplacedUnaskedAndPlaybackGoesOnWhereItWas) {
    const std::string path = Make("long.wav", AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 2.0));
    ASSERT_EQ(Build(path), S_OK);
    ComPtr<IBaseFilter> renderer;
    ASSERT_EQ(graph->FindFilterByName(u"Audio Renderer", renderer.Put()), S_OK);
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(renderer.As(IID_IReferenceClock, &clock), S_OK);
    const auto now = [&] { return TimeOf(clock.Get()); };
    // 1.2 s of the 2 s, not a whole number of device periods.
    constexpr size_t kLimitFrames = 44100 * 6 / 5 + 250;
    ResetGainStateForTesting();
    bool ended = false;
    REFERENCE_TIME last = 0;
    REFERENCE_TIME longestStep = 0;
    {
        // The limit is 53170 frames of 4 bytes, 212680 bytes. The remaining 35030 frames need only
        // 140120, so the second file stays under the same limit. The limit has to last until
        // playback ends, hence the block around the loop.
        FileSizeLimit limit(kLimitFrames * 4);
        ASSERT_EQ(control->Run(), S_OK);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!ended && std::chrono::steady_clock::now() < deadline) {
            // The short wait of 10 ms also sets how often the clock is sampled, so a jump at the
            // moment of replacement shows up as one long step.
            ended = WaitForEvent(graph.Get(), EC_COMPLETE, 10);
            const REFERENCE_TIME time = now();
            EXPECT_GE(time, last) << "the clock never goes back";
            longestStep = std::max(longestStep, time - last);
            last = time;
        }
    }
    // The loop also ends at its deadline, so completion is checked here before the clock and the
    // capture are judged.
    ASSERT_TRUE(ended);
    EXPECT_LT(longestStep, UNITS / 5) << "nor jumps ahead";
    EXPECT_GE(last, 2 * UNITS - UNITS / 10) << "the clock went on to the end";
    const std::vector<uint8_t> played = SoundingPart(Played(), 4, 0);
    const std::vector<uint8_t> expected = SoundingPart(Expected(), 4, 0);
    ASSERT_GT(played.size(), 0u) << "the new device is the disk driver's again";
    ASSERT_LT(played.size(), expected.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), expected.end() - static_cast<std::ptrdiff_t>(played.size())))
        << "the new device plays the rest of the stream, nothing repeated or lost";
    // The lost device took the period whose write failed and nothing after it: the rest is
    // what lies past the limit, within a device period (2048 frames here).
    EXPECT_NEAR(static_cast<double>(played.size() / 4), static_cast<double>(expected.size() / 4 - kLimitFrames), 2048);
}

// The function gets the bytes of a good WAV file to damage, or ignores them. It is a plain
// function pointer, so the lambdas in the table cannot capture anything.
struct BrokenCase {
    const char* name;
    std::vector<uint8_t> (*bytes)(const std::vector<uint8_t>& goodWav);
};

void PrintTo(const BrokenCase& test, std::ostream* out) { *out << test.name; }

class BrokenInputTest : public PlaybackTest, public testing::WithParamInterface<BrokenCase> {};

// Either outcome is accepted: a refused file must leave nothing behind in the graph, and one that
// renders must still reach its end within ten seconds.
TEST_P(BrokenInputTest, FailsCleanlyOrEndsCleanly) {
    const std::string good = Make("good.wav", AudioRecipe("wav", "pcm_s16le", "", 8000, 1, 0.5));
    // The neutral extension gives no hint of the format, so it has to be recognised from the
    // contents.
    const std::string path = scratch.File(std::string(GetParam().name) + ".bin");
    ASSERT_TRUE(WriteBytes(path, GetParam().bytes(ReadBytes(good))));
    const HRESULT rendered = Build(path);
    if (FAILED(rendered)) {
        ComPtr<IEnumFilters> filters;
        graph->EnumFilters(filters.Put());
        ULONG count = 0;
        // Room for four, though one is expected, lets leftover filters show in the count. Next
        // hands out a reference with each filter, which the loop gives back.
        IBaseFilter* found[4] = {};
        filters->Next(4, found, &count);
        for (ULONG i = 0; i < count; ++i) found[i]->Release();
        EXPECT_EQ(count, 1u) << "only the amplifier is left";
        return;
    }
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
}

INSTANTIATE_TEST_SUITE_P(Inputs, BrokenInputTest,
    testing::Values(BrokenCase{"zero_length", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>(); }},
                    BrokenCase{"random_bytes", [](const std::vector<uint8_t>&) {
                        std::vector<uint8_t> noise(20000);
                        uint32_t x = 12345;
                        // A linear congruential generator with a fixed seed makes the same noise
                        // in every run. The top byte is used because the low bits of such a
                        // generator repeat after short periods.
                        for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
                        return noise;
                    }},
                    BrokenCase{"text", [](const std::vector<uint8_t>&) {
                        const std::string text = "This is a plain text file.\nIt has no audio.\n";
                        return std::vector<uint8_t>(text.begin(), text.end());
                    }},
                    BrokenCase{"truncated", [](const std::vector<uint8_t>& good) {
                        // With a 44-byte header the good file has 8044 bytes and is cut to 4023,
                        // in the middle of a 16-bit sample, while the header still announces the
                        // full length.
                        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2 + 1));
                    }},
                    BrokenCase{"header_only", [](const std::vector<uint8_t>& good) {
                        // 44 bytes are a plain PCM WAV header: 12 for RIFF, 24 for the format
                        // chunk and 8 for the start of the data chunk.
                        return std::vector<uint8_t>(good.begin(), good.begin() + 44);
                    }},
                    BrokenCase{"subtitles_only", [](const std::vector<uint8_t>&) {
                        // A well-formed subtitle file, which a demuxer may accept although it has
                        // no audio or video to play.
                        const std::string srt = "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n";
                        return std::vector<uint8_t>(srt.begin(), srt.end());
                    }}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
