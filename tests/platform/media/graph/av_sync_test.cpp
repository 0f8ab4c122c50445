// Sound and pictures in step, measured: a file with a white picture and a click at every
// whole second plays through the real source, the SDL disk device and the video renderer. The
// clock time at which each white picture reaches the display is compared with where its
// click lies in the capture, which begins at the clock's zero with the file's first sample.
// Timing tests: normal build only. (Under a sanitizer SDL's device thread can be quick enough
// to play one period while the device is still paused, before the player unpauses it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dshow/event_codes.h"
#include "platform/media/video/video_renderer.h"
#include "tests/support/graph_run.h"
#include "tests/support/recording_display.h"
#include "tests/support/test_media.h"

namespace {

constexpr int kRate = 48000;
constexpr size_t kFrameBytes = 4;  // 16-bit stereo
constexpr double kPeriodSeconds = 2048.0 / kRate;  // the device's period at this rate

// The graph clock's times at which white pictures reached the recording display.
std::vector<double> WhiteShownAt() {
    std::vector<double> times;
    for (const RecordedFrame& recorded : RecordingDisplay::Recorded()) {
        const VideoFrame& frame = recorded.frame;
        const uint32_t centre = frame.pixels[static_cast<size_t>(frame.height / 2) * frame.width + frame.width / 2];
        if (recorded.clockTime >= 0 && ((centre >> 8) & 0xFF) >= 128) times.push_back(static_cast<double>(recorded.clockTime) / UNITS);
    }
    return times;
}

// The seconds into the capture at which a click begins after at least 0.1 s of silence.
std::vector<double> ClickOnsets(const std::vector<uint8_t>& capture) {
    std::vector<double> onsets;
    size_t silentRun = kRate;
    for (size_t frame = 0; frame + 1 <= capture.size() / kFrameBytes; ++frame) {
        bool silent = true;
        for (size_t i = 0; i < kFrameBytes; ++i) silent = silent && capture[frame * kFrameBytes + i] == 0;
        if (!silent && silentRun >= kRate / 10) onsets.push_back(static_cast<double>(frame) / kRate);
        silentRun = silent ? silentRun + 1 : 0;
    }
    return onsets;
}

struct SyncCase {
    const char* name;
    double audioStart;
    size_t clicks;
};

void PrintTo(const SyncCase& test, std::ostream* out) { *out << test.name; }

class AvSyncTest : public testing::TestWithParam<SyncCase> {
protected:
    void SetUp() override {
        UseDiskAudio(scratch.File("played.raw"));
        RecordingDisplay::Forget();
    }
    void TearDown() override { RecordingDisplay::UseClock(nullptr); }

    MediaRuntime runtime;
    ScratchDirectory scratch;
};

TEST_P(AvSyncTest, EachWhitePictureIsShownWithinFortyMillisecondsOfItsClick) {
    MediaRecipe recipe = AudioRecipe("matroska", "pcm_s16le", "", kRate, 2, 2.9 - GetParam().audioStart);
    recipe.audioStartSeconds = GetParam().audioStart;
    recipe.withVideo = true;
    recipe.videoSeconds = 3.0;
    recipe.syncMarks = true;
    const std::string path = scratch.File("marks.mkv");
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;

    ComPtr<IGraphBuilder> graph = NewGraph();
    ComPtr<IBaseFilter> video;
    ASSERT_EQ((new VideoRenderer(&RecordingDisplay::Make))->InnerQueryInterface(IID_IBaseFilter, video.PutVoid()), S_OK);
    ASSERT_EQ(graph->AddFilter(video.Get(), u"Clocked"), S_OK);
    ASSERT_EQ(graph->RenderFile(std::u16string(path.begin(), path.end()).c_str(), nullptr), S_OK);
    ComPtr<IBaseFilter> audio;
    ASSERT_EQ(graph->FindFilterByName(u"Audio Renderer", audio.Put()), S_OK);
    ComPtr<IReferenceClock> clock;
    ASSERT_EQ(audio.As(IID_IReferenceClock, &clock), S_OK);
    RecordingDisplay::UseClock(clock.Get());
    ComPtr<IMediaControl> control;
    ASSERT_EQ(graph.As(IID_IMediaControl, &control), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 20000));
    ASSERT_EQ(control->Stop(), S_OK);
    RecordingDisplay::UseClock(nullptr);
    control.Reset();
    clock.Reset();
    audio.Reset();
    video.Reset();
    graph.Reset();

    std::vector<double> clicks = ClickOnsets(ReadBytes(scratch.File("played.raw")));
    ASSERT_FALSE(clicks.empty());
    const double leadIn = PausedLeadIn(clicks.front(), std::ceil(GetParam().audioStart), kPeriodSeconds);
    for (double& click : clicks) click -= leadIn;
    const std::vector<double> shown = WhiteShownAt();
    ASSERT_EQ(shown.size(), 3u) << "a white picture at 0, 1 and 2 s";
    ASSERT_EQ(clicks.size(), GetParam().clicks);
    for (size_t i = 0; i < clicks.size(); ++i) {
        const double click = clicks[i];
        double nearest = shown.front();
        for (const double at : shown) nearest = std::abs(at - click) < std::abs(nearest - click) ? at : nearest;
        EXPECT_NEAR(nearest, click, 0.040) << "the click heard at " << click << " s";
        // A silence the renderer added would move both the click and the clock.
        EXPECT_NEAR(click, std::ceil(GetParam().audioStart) + static_cast<double>(i), 0.040) << "and at its time in the file";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AvSyncTest,
    testing::Values(SyncCase{"together", 0.0, 3}, SyncCase{"audio_half_a_second_late", 0.5, 2}),
    [](const testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

TEST(PlaybackStart, TheFirstThingTheDevicePlaysIsTheFilesFirstSample) {
    MediaRuntime runtime;
    ScratchDirectory scratch;
    UseDiskAudio(scratch.File("played.raw"));
    const std::string path = scratch.File("start.wav");
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, AudioRecipe("wav", "pcm_s16le", "", kRate, 2, 0.5), &error)) << error;
    ComPtr<IGraphBuilder> graph = NewGraph();
    ASSERT_EQ(graph->RenderFile(std::u16string(path.begin(), path.end()).c_str(), nullptr), S_OK);
    ComPtr<IMediaControl> control;
    ASSERT_EQ(graph.As(IID_IMediaControl, &control), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 10000));
    control.Reset();
    graph.Reset();
    const std::vector<uint8_t> capture = ReadBytes(scratch.File("played.raw"));
    // The test signal is never silent, and the file plays unchanged without the amplifier.
    DecodedAudio reference;
    ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
    const double heard = static_cast<double>(FirstSoundingFrame(capture, kFrameBytes, 0)) / kRate;
    const double leadIn = PausedLeadIn(heard, 0.0, kPeriodSeconds);
    const size_t leadInBytes = static_cast<size_t>(std::lround(leadIn * kRate)) * kFrameBytes;
    ASSERT_GE(capture.size(), leadInBytes + reference.bytes.size());
    EXPECT_TRUE(std::equal(reference.bytes.begin(), reference.bytes.end(), capture.begin() + static_cast<ptrdiff_t>(leadInBytes)))
        << "no silence before it";
}

}  // namespace
