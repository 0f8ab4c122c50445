// Whole-pipeline playback: real files through source -> amplifier -> SDL disk device, the
// way the player builds its graph. What the device played must be the independently decoded
// input passed through the amplifier's ProcessBuffer from a fresh gain state, sample for
// sample.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "amplifier/amplifier_filter.h"
#include "amplifier/gain_state_for_testing.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "tests/support/amplified_reference.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"

namespace {

using namespace std::chrono_literals;

struct PlaybackCase {
    const char* name;
    MediaRecipe recipe;
};

void PrintTo(const PlaybackCase& test, std::ostream* out) { *out << test.name; }

MediaRecipe Tagged(MediaRecipe recipe) {
    recipe.tags = {{"title", "Test Title"}, {"artist", "Test Artist"}, {"comment", "Test Comment"}, {"copyright", "Test Copyright"}};
    return recipe;
}

MediaRecipe WithVideo(MediaRecipe recipe) {
    recipe.withVideo = true;
    return recipe;
}

class PlaybackTest : public testing::Test {
protected:
    void SetUp() override { UseDiskAudio(scratch.File("played.raw")); }

    std::string Make(const std::string& name, const MediaRecipe& recipe) {
        std::string error;
        EXPECT_TRUE(WriteTestMedia(scratch.File(name), recipe, &error)) << error;
        EXPECT_TRUE(DecodeReferenceAudio(scratch.File(name), &reference, &error)) << error;
        return scratch.File(name);
    }

    // The player's graph: the amplifier first, then the file.
    HRESULT Build(const std::string& path) {
        graph = NewGraph();
        HRESULT created = S_OK;
        IUnknown* amplifier = CreateAmplifier(nullptr, &created);
        ComPtr<IBaseFilter> filter;
        EXPECT_EQ(amplifier->QueryInterface(IID_IBaseFilter, filter.PutVoid()), S_OK);
        EXPECT_EQ(graph->AddFilter(filter.Get(), u"Amplifier"), S_OK);
        graph.As(IID_IMediaControl, &control);
        graph.As(IID_IMediaPosition, &position);
        return graph->RenderFile(std::u16string(path.begin(), path.end()).c_str(), nullptr);
    }

    // Drops the graph, which closes the device, and returns what it played.
    std::vector<uint8_t> Played() {
        control.Reset();
        position.Reset();
        graph.Reset();
        return ReadBytes(scratch.File("played.raw"));
    }

    std::vector<uint8_t> Expected(size_t firstFrame = 0) const { return AmplifiedReference(reference, firstFrame); }
    size_t DeviceFrameBytes() const { return ::DeviceFrameBytes(reference); }
    uint8_t Silence() const { return DeviceSilence(reference); }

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
    if (!EncoderAvailable(recipe.audioEncoder)) GTEST_SKIP() << "no encoder " << recipe.audioEncoder;
    const std::string path = Make(std::string(GetParam().name) + "." + recipe.container, recipe);
    ASSERT_EQ(Build(path), S_OK) << "every stream, the video too";
    int bits = 0, tag = 0, channels = 0, rate = 0;
    ASSERT_TRUE(RendererInputType(graph.Get(), &bits, &tag, &channels, &rate));
    EXPECT_EQ(bits, reference.bytesPerSample * 8) << "the decoder's own layout is kept";
    EXPECT_EQ(channels, recipe.channels);
    EXPECT_EQ(rate, recipe.sampleRate);
    ResetGainStateForTesting();
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    const std::vector<uint8_t> played = WithoutSilentFrames(Played(), DeviceFrameBytes(), Silence());
    const std::vector<uint8_t> expected = WithoutSilentFrames(Expected(), DeviceFrameBytes(), Silence());
    ASSERT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected);
}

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
    ASSERT_EQ(position->put_CurrentPosition(1.25), S_OK);
    ResetGainStateForTesting();
    ASSERT_EQ(control->Run(), S_OK);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    const std::vector<uint8_t> played = WithoutSilentFrames(Played(), 4, 0);
    EXPECT_TRUE(played == WithoutSilentFrames(Expected(44100 * 5 / 4), 4, 0));
}

// The amplifier never changes a sample's sign, so the signs tell which input samples were
// played whatever the gain did after the flush.
std::vector<bool> Signs(const std::vector<uint8_t>& bytes) {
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
    ASSERT_EQ(position->put_CurrentPosition(1.5), S_OK);
    EXPECT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    const std::vector<bool> played = Signs(WithoutSilentFrames(Played(), 4, 0));
    const std::vector<bool> input = Signs(reference.bytes);
    size_t before = 0;
    while (before < played.size() && before < input.size() && played[before] == input[before]) ++before;
    // A mismatch can only start at a frame boundary of the seek; step back to it.
    before -= before % 2;
    const size_t target = 44100 * 3 / 2 * 2;
    ASSERT_GT(before, 44100u / 2) << "the start played before the seek";
    ASSERT_EQ(played.size() - before, input.size() - target);
    EXPECT_TRUE(std::equal(played.begin() + static_cast<ptrdiff_t>(before), played.end(), input.begin() + static_cast<ptrdiff_t>(target)));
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
    const std::vector<uint8_t> played = WithoutSilentFrames(Played(), 4, 0);
    EXPECT_TRUE(played == WithoutSilentFrames(Expected(), 4, 0));
}

struct BrokenCase {
    const char* name;
    std::vector<uint8_t> (*bytes)(const std::vector<uint8_t>& goodWav);
};

void PrintTo(const BrokenCase& test, std::ostream* out) { *out << test.name; }

class BrokenInputTest : public PlaybackTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenInputTest, FailsCleanlyOrEndsCleanly) {
    const std::string good = Make("good.wav", AudioRecipe("wav", "pcm_s16le", "", 8000, 1, 0.5));
    const std::string path = scratch.File(std::string(GetParam().name) + ".bin");
    ASSERT_TRUE(WriteBytes(path, GetParam().bytes(ReadBytes(good))));
    const HRESULT rendered = Build(path);
    if (FAILED(rendered)) {
        ComPtr<IEnumFilters> filters;
        graph->EnumFilters(filters.Put());
        ULONG count = 0;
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
                        for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
                        return noise;
                    }},
                    BrokenCase{"text", [](const std::vector<uint8_t>&) {
                        const std::string text = "This is a plain text file.\nIt has no audio.\n";
                        return std::vector<uint8_t>(text.begin(), text.end());
                    }},
                    BrokenCase{"truncated", [](const std::vector<uint8_t>& good) {
                        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2 + 1));
                    }},
                    BrokenCase{"header_only", [](const std::vector<uint8_t>& good) {
                        return std::vector<uint8_t>(good.begin(), good.begin() + 44);
                    }},
                    BrokenCase{"subtitles_only", [](const std::vector<uint8_t>&) {
                        const std::string srt = "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n";
                        return std::vector<uint8_t>(srt.begin(), srt.end());
                    }}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
