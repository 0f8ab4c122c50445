// The user's volume as the user sets it: the player in this process on a private X desktop,
// keys and the wheel through xdotool, and every sample the device played (SDL's disk driver)
// against the amplified stream, the file written by `lumora-render -o`, scaled exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "app/player_state.h"
#include "app/volume.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/windows/window_object.h"
#include "tests/support/amplified_reference.h"
#include "tests/support/graph_run.h"
#include "tests/support/in_process_player_test.h"
#include "tests/support/test_media.h"
#include "tests/support/volume_reference.h"
#include "tests/support/x_client.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;

namespace {

constexpr int kRate = 44100;
constexpr size_t kFrameBytes = 4;  // stereo, 16-bit
const double kMinus6Decibels = std::pow(10.0, -0.3);

// The played stream against the expected one, frame by frame: where they first and last
// differ (the stretch at another volume), as frame counts of the sounding parts.
struct Difference {
    size_t frames = 0;
    size_t first = 0;
    size_t last = 0;  // one past the last differing frame
};

Difference Compare(const std::vector<uint8_t>& played, const std::vector<uint8_t>& expected) {
    Difference difference;
    difference.frames = std::min(played.size(), expected.size()) / kFrameBytes;
    const auto same = [&](size_t frame) {
        return std::memcmp(played.data() + frame * kFrameBytes, expected.data() + frame * kFrameBytes, kFrameBytes) == 0;
    };
    while (difference.first < difference.frames && same(difference.first)) ++difference.first;
    difference.last = difference.frames;
    while (difference.last > difference.first && same(difference.last - 1)) --difference.last;
    return difference;
}

std::vector<uint8_t> Frames(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(from * kFrameBytes),
                                bytes.begin() + static_cast<ptrdiff_t>(to * kFrameBytes));
}

// The level of `played` against `expected` in decibels, from their energies.
double LevelDecibels(const std::vector<uint8_t>& played, const std::vector<uint8_t>& expected) {
    double playedEnergy = 0.0;
    double expectedEnergy = 0.0;
    for (size_t at = 0; at + 2 <= played.size(); at += 2) {
        int16_t p;
        int16_t e;
        std::memcpy(&p, played.data() + at, 2);
        std::memcpy(&e, expected.data() + at, 2);
        playedEnergy += static_cast<double>(p) * p;
        expectedEnergy += static_cast<double>(e) * e;
    }
    return 10.0 * std::log10(playedEnergy / expectedEnergy);
}

class Volume : public InProcessPlayerTest {
protected:
    InProcessPlayer& Start(double seconds) {
        const std::string path = scratch.File("song.wav");
        std::string error;
        EXPECT_TRUE(WriteTestMedia(path, AudioRecipe("wav", "pcm_s16le", "", kRate, 2, seconds), &error)) << error;
        EXPECT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
        return InProcessPlayerTest::Start(path);
    }
    bool Keys(std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"key", "--delay", "80"});
        return RunXdotool(*session, keys);
    }
    bool StepIs(int32_t step) { return WaitForGui([&] { return player.volumeStep == step; }); }
    bool NoteShows(const std::u16string& text) { return WaitForGui([&] { return WindowText(player.noteWindow) == text; }); }

    // What was played and what `-o` writes, each from its first sounding frame.
    std::vector<uint8_t> Played() { return SoundingPart(ReadBytes(capture), kFrameBytes, 0); }
    std::vector<uint8_t> Expected() { return SoundingPart(AmplifiedReference(reference), kFrameBytes, 0); }

    DecodedAudio reference;
};

}  // namespace

// Three steps down are -6 dB: once they are all heard, every sample is the exact nearest to
// the amplified sample at -6 dB; three steps up and every sample is the amplified one again.
TEST_F(Volume, NineThreeTimesIsSixDecibelsDownAndZeroThreeTimesTheVerySamplesAgain) {
    InProcessPlayer& lumora = Start(8.0);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 1.0; }, 10s));
        ASSERT_TRUE(client->Activate(MainNative()));
        ASSERT_TRUE(Keys({"9", "9", "9"}));
        EXPECT_TRUE(StepIs(3));
        EXPECT_TRUE(NoteShows(u"Volume \u22126 dB"));
        std::this_thread::sleep_for(2s);
        ASSERT_TRUE(Keys({"0", "0", "0"}));
        EXPECT_TRUE(StepIs(0));
        EXPECT_TRUE(NoteShows(u"Volume 0 dB"));
        ASSERT_TRUE(Keys({"0"}));
        EXPECT_TRUE(StepIs(0)) << "never above 0 dB";
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 10s)) << "plays on to the end";
    });
    EXPECT_EQ(lumora.Run(), 0);

    const std::vector<uint8_t> played = Played();
    const std::vector<uint8_t> expected = Expected();
    ASSERT_EQ(played.size(), expected.size()) << "the volume adds and drops no sample";
    const Difference lowered = Compare(played, expected);
    EXPECT_GT(lowered.first, static_cast<size_t>(kRate)) << "the first second untouched";
    EXPECT_GT(lowered.frames - lowered.last, static_cast<size_t>(kRate)) << "and from the last step up on, bit for bit";
    // The steps themselves take a few device periods: leave half a second at each end.
    const size_t from = lowered.first + kRate / 2;
    const size_t to = lowered.last - kRate / 2;
    ASSERT_GT(to, from + kRate / 2) << "a second and more at -6 dB";
    const std::vector<uint8_t> quieter = Frames(played, from, to);
    EXPECT_NEAR(LevelDecibels(quieter, Frames(expected, from, to)), -6.0, 0.01);
    EXPECT_TRUE(quieter == Scaled16(Frames(expected, from, to), kMinus6Decibels)) << "each sample rounded to the nearest";
}

// Muted is silence; a change while muted keeps the mute, and unmuting brings the changed level.
TEST_F(Volume, AChangeWhileMutedIsTheLevelThatUnmutingBrings) {
    InProcessPlayer& lumora = Start(6.0);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.currentPosition > 1.0; }, 10s));
        ASSERT_TRUE(client->Activate(MainNative()));
        ASSERT_TRUE(Keys({"m"}));
        EXPECT_TRUE(NoteShows(u"Muted"));
        ASSERT_TRUE(Keys({"slash", "9", "KP_Divide"}));
        EXPECT_TRUE(StepIs(3));
        EXPECT_TRUE(NoteShows(u"Muted, volume \u22126 dB"));
        EXPECT_TRUE(Gui([] { return player.isMuted; }));
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(Keys({"m"}));
        EXPECT_TRUE(NoteShows(u"Volume \u22126 dB"));
        EXPECT_TRUE(WaitUntil([&] { return lumora.HasQuit(); }, 10s));
    });
    EXPECT_EQ(lumora.Run(), 0);

    const std::vector<uint8_t> played = Played();
    const std::vector<uint8_t> expected = Expected();
    ASSERT_EQ(played.size(), expected.size());
    const Difference changed = Compare(played, expected);
    EXPECT_GT(changed.first, static_cast<size_t>(kRate) / 2);
    EXPECT_EQ(changed.last, changed.frames) << "lower to the end";
    size_t unmuted = changed.first;
    while (unmuted < changed.frames && std::all_of(played.begin() + static_cast<ptrdiff_t>(unmuted * kFrameBytes),
                                                   played.begin() + static_cast<ptrdiff_t>((unmuted + 1) * kFrameBytes),
                                                   [](uint8_t byte) { return byte == 0; })) {
        ++unmuted;
    }
    EXPECT_GT(unmuted - changed.first, static_cast<size_t>(kRate) / 2) << "silence while muted";
    ASSERT_LT(unmuted + kRate, changed.frames);
    EXPECT_TRUE(Frames(played, unmuted, changed.frames) == Scaled16(Frames(expected, unmuted, changed.frames), kMinus6Decibels))
        << "unmuted at -6 dB, every sample";
}

// The wheel over the video steps the volume, a notch a step; the note says where it stands.
TEST_F(Volume, TheWheelOverTheVideoStepsTheVolume) {
    const std::string path = scratch.File("clip.mp4");
    MediaRecipe recipe = AudioRecipe("mp4", "aac", "", kRate, 2, 8.0);
    recipe.withVideo = true;
    recipe.videoWidth = 320;
    recipe.videoHeight = 240;
    std::string error;
    ASSERT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
    InProcessPlayer& lumora = InProcessPlayerTest::Start(path);
    lumora.Drive([&] {
        ASSERT_TRUE(WaitForGui([] { return player.hasVideo && player.currentPosition > 0.3; }, 10s));
        const XRect video = OnScreen(VideoInClient());
        const std::string x = std::to_string((video.left + video.right) / 2);
        const std::string y = std::to_string((video.top + video.bottom) / 2);
        ASSERT_TRUE(RunXdotool(*session, {"mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "5"}));
        EXPECT_TRUE(StepIs(2)) << "two notches toward the user";
        EXPECT_TRUE(NoteShows(u"Volume \u22124 dB"));
        ASSERT_TRUE(RunXdotool(*session, {"click", "4"}));
        EXPECT_TRUE(StepIs(1));
        EXPECT_TRUE(Gui([] { return PlayedVolume(); }) == -200);
    });
    EXPECT_EQ(lumora.Run(), 0);
}
