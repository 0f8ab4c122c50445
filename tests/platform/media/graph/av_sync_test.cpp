// Sound and pictures in step, measured: a file with a white picture and a click at every
// whole second plays through the real source, the SDL disk device and the video renderer. The
// clock time at which each white picture reaches the display is compared with where its
// click lies in the capture, which begins at the clock's zero with the file's first sample.
// Timing tests: normal build only.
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
    double audioSeconds;  // of the marks' sound, before any gap
    double videoSeconds;
    double gapAfter = 0.0;  // a gap in the sound (and in the pictures, with gapInPictures)
    double gap = 0.0;
    bool gapInPictures = false;
    double clustersBackAfter = 0.0;  // a joint whose times run back, in both streams
    double clustersBack = 0.0;
    // Where the clicks are heard and the white pictures shown, in seconds of the capture.
    std::vector<double> clicks;
    size_t whitePictures = 0;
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
    const SyncCase& test = GetParam();
    MediaRecipe recipe = AudioRecipe("matroska", "pcm_s16le", "", kRate, 2, test.audioSeconds);
    recipe.audioStartSeconds = test.audioStart;
    recipe.audioGapAfterSeconds = test.gapAfter;
    recipe.audioGapSeconds = test.gap;
    recipe.gapInPictures = test.gapInPictures;
    recipe.clustersBackAfterSeconds = test.clustersBackAfter;
    recipe.clustersBackSeconds = test.clustersBack;
    recipe.withVideo = true;
    recipe.videoSeconds = test.videoSeconds;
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
    ASSERT_TRUE(WaitForEvent(graph.Get(), EC_COMPLETE, 40000));
    ASSERT_EQ(control->Stop(), S_OK);
    RecordingDisplay::UseClock(nullptr);
    control.Reset();
    clock.Reset();
    audio.Reset();
    video.Reset();
    graph.Reset();

    std::vector<double> clicks = ClickOnsets(ReadBytes(scratch.File("played.raw")));
    ASSERT_FALSE(clicks.empty());
    const double leadIn = PausedLeadIn(clicks.front(), test.clicks.front(), kPeriodSeconds);
    for (double& click : clicks) click -= leadIn;
    const std::vector<double> shown = WhiteShownAt();
    ASSERT_EQ(shown.size(), test.whitePictures) << "a white picture at every whole second";
    ASSERT_EQ(clicks.size(), test.clicks.size());
    for (size_t i = 0; i < clicks.size(); ++i) {
        const double click = clicks[i];
        double nearest = shown.front();
        for (const double at : shown) nearest = std::abs(at - click) < std::abs(nearest - click) ? at : nearest;
        EXPECT_NEAR(nearest, click, 0.040) << "the click heard at " << click << " s";
        // A silence the renderer added would move both the click and the clock.
        EXPECT_NEAR(click, test.clicks[i], 0.040) << "and at its time in the file";
    }
}

SyncCase Together() { return {"together", 0.0, 2.9, 3.0, 0, 0, false, 0, 0, {0, 1, 2}, 3}; }
SyncCase AudioLate() { return {"audio_half_a_second_late", 0.5, 2.4, 3.0, 0, 0, false, 0, 0, {1, 2}, 3}; }
// Sound at 0 and 1 s, then from 1.5 s on 11 s later, at 13 and 14 s, while the pictures go
// on: the sound waits for its pictures through the whole gap.
SyncCase GapInTheSound() { return {"gap_of_11_s_in_the_sound", 0.0, 3.9, 15.0, 1.5, 11.0, false, 0, 0, {0, 1, 13, 14}, 15}; }
// Both streams leap 11 s: the gap is shortened to 10 s in both, which stay in step. (The sound
// leaps at its first packet from 1.5 s on, which ends 15 ms later than the pictures before
// the gap: the gap begins there.)
SyncCase GapInBoth() { return {"gap_of_11_s_in_both", 0.0, 3.9, 3.9, 1.5, 11.0, true, 0, 0, {0, 1, 12.015, 13.015}, 4}; }
// The clusters from 2 s on are stamped a second earlier: the joint plays on at 2 s.
SyncCase JoinedBack() { return {"joint_a_second_back", 0.0, 3.9, 3.9, 0, 0, false, 2.0, 1.0, {0, 1, 2, 3}, 4}; }

INSTANTIATE_TEST_SUITE_P(Files, AvSyncTest, testing::Values(Together(), AudioLate(), GapInTheSound(), GapInBoth(), JoinedBack()),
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
