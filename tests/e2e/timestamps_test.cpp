// Files whose audio does not start with the pictures or has a gap in its time, played the way
// the player builds its graph (amplifier first, then the file) onto SDL's disk device: the
// capture holds each sound at its own time, counted from the first frame the device played.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "amplifier/add_amplifier.h"
#include "platform/dshow/event_codes.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"

namespace {

// `name` becomes both the file's name and the suffix of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct TimingCase {
    const char* name;
    MediaRecipe recipe;
    double firstSound;       // seconds into the capture
    double longestSilence;   // between the first and the last sound
    double lastSoundEnds;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TimingCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const TimingCase& test, std::ostream* out) { *out << test.name; }

// A `videoSeconds` of 0 makes a file without pictures.
MediaRecipe Matroska(const std::string& encoder, int rate, double audioSeconds, double audioStart, double videoSeconds) {
    MediaRecipe recipe = AudioRecipe("matroska", encoder, "", rate, 2, audioSeconds);
    recipe.audioStartSeconds = audioStart;
    recipe.withVideo = videoSeconds > 0.0;
    recipe.videoSeconds = videoSeconds;
    return recipe;
}

// The gap moves the later sound back and removes none: 2 s of audio with a gap of 1 s after the
// first second sounds from 0 to 1 and from 2 to 3.
MediaRecipe WithGap(MediaRecipe recipe, double after, double seconds) {
    recipe.audioGapAfterSeconds = after;
    recipe.audioGapSeconds = seconds;
    return recipe;
}

// Bytes per frame as the device plays the connection (64-bit float as 32-bit).
size_t DeviceFrameBytes(int bits, int channels) { return static_cast<size_t>(bits == 64 ? 4 : bits / 8) * channels; }

// Zero bytes mean silence for signed integer and float samples, but not for unsigned 8-bit ones.
// The caller must keep `frame` below the number of whole frames.
bool Silent(const std::vector<uint8_t>& bytes, size_t frame, size_t frameBytes) {
    for (size_t i = 0; i < frameBytes; ++i) {
        if (bytes[frame * frameBytes + i] != 0) return false;
    }
    return true;
}

class TimestampsTest : public testing::TestWithParam<TimingCase> {
protected:
    // The capture path has to be set before a graph opens the sound device.
    void SetUp() override { UseDiskAudio(scratch.File("played.raw")); }

    MediaRuntime runtime;
    ScratchDirectory scratch;
};

TEST_P(TimestampsTest, EachSoundPlaysAtItsTimeAndPlaybackLastsTheFile) {
    const TimingCase& test = GetParam();
    if (!EncoderAvailable(test.recipe.audioEncoder)) GTEST_SKIP() << "no encoder " << test.recipe.audioEncoder;
    const std::string path = scratch.File(std::string(test.name) + ".mkv");
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, test.recipe, &error)) << error;

    ComPtr<IGraphBuilder> graph = NewGraph();
    ComPtr<IBaseFilter> amplifier;
    ASSERT_EQ(AddAmplifier(graph.Get(), amplifier.Put()), S_OK);
    // The path is widened byte by byte, which is correct for ASCII paths only.
    ASSERT_EQ(graph->RenderFile(std::u16string(path.begin(), path.end()).c_str(), nullptr), S_OK);
    int bits = 0, tag = 0, channels = 0, rate = 0;
    // The format is read while the graph exists, because the capture is raw bytes and needs these
    // values to be counted in frames and seconds.
    ASSERT_TRUE(RendererInputType(graph.Get(), &bits, &tag, &channels, &rate));
    ComPtr<IMediaControl> control;
    ComPtr<IMediaPosition> position;
    ASSERT_EQ(graph.As(IID_IMediaControl, &control), S_OK);
    ASSERT_EQ(graph.As(IID_IMediaPosition, &position), S_OK);
    REFTIME duration = 0;
    ASSERT_EQ(position->get_Duration(&duration), S_OK);

    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 20000));
    const double played = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    REFTIME reached = 0;
    ASSERT_EQ(position->get_CurrentPosition(&reached), S_OK);
    EXPECT_NEAR(reached, duration, 0.15) << "the position at the end is the file's duration";
    EXPECT_GT(played, duration - 0.15) << "playback lasts the file";
    EXPECT_LT(played, duration + 1.0);
    // The graph is released before the capture is read, so that the device is not still writing to
    // the file.
    control.Reset();
    position.Reset();
    graph.Reset();

    const std::vector<uint8_t> capture = ReadBytes(scratch.File("played.raw"));
    const size_t frameBytes = DeviceFrameBytes(bits, channels);
    const size_t frames = capture.size() / frameBytes;
    size_t first = 0;
    while (first < frames && Silent(capture, first, frameBytes)) ++first;
    // `last` is one past the last sounding frame. If the capture is silent throughout, `first` and
    // `last` both equal `frames` and the assertion below stops the test before any time is
    // computed.
    size_t last = frames;
    while (last > first && Silent(capture, last - 1, frameBytes)) --last;
    ASSERT_LT(first, last) << "something was heard";
    // The lead-in is taken off both the first and the last sound's time. The inner silence is a
    // length, not a position, and needs no such correction.
    const double leadIn = PausedLeadIn(static_cast<double>(first) / rate, test.firstSound, 2048.0 / rate);
    EXPECT_NEAR(static_cast<double>(first) / rate - leadIn, test.firstSound, 0.03) << "the first sound";
    EXPECT_NEAR(static_cast<double>(LongestInnerSilence(capture, frameBytes, 0)) / rate, test.longestSilence, 0.05);
    EXPECT_NEAR(static_cast<double>(last) / rate - leadIn, test.lastSoundEnds, 0.05) << "the last sound";
}

// The expected values follow from the recipes: audio that starts at 0.5 s and lasts 2.5 s ends at
// 3.0 s, and 1 s of audio starting at 3.0 s ends at 4.0 s, although the pictures stop after 1 s.
INSTANTIATE_TEST_SUITE_P(Files, TimestampsTest,
    testing::Values(
        TimingCase{"audio_half_a_second_late", Matroska("libvorbis", 48000, 2.5, 0.5, 3.0), 0.5, 0.0, 3.0},
        TimingCase{"audio_gap_of_a_second", WithGap(Matroska("pcm_s16le", 48000, 2.0, 0.0, 0.0), 1.0, 1.0), 0.0, 1.0, 3.0},
        TimingCase{"audio_after_the_pictures", Matroska("pcm_s16le", 48000, 1.0, 3.0, 1.0), 3.0, 0.0, 4.0}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

}  // namespace
