// Files made by joining others, whose time starts over at each joint: two Ogg files put end
// to end (a chained stream), MPEG-TS segments put end to end, and a Matroska file whose
// clusters run back. Through lumora-render, its -o mode and the player, each keeps its whole
// sound: from its first to its last sounding frame, what is played and what is written lasts
// as long as what FFmpeg decodes from the file, within a device period a joint.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/graph_run.h"
#include "tests/support/player_process.h"
#include "tests/support/shell_run.h"
#include "tests/support/test_media.h"

using namespace std::chrono_literals;

namespace {

constexpr int kRate = 48000;
constexpr size_t kFrameBytes = 8;  // the decoders' float sound, stereo, as the device plays it
constexpr size_t kPeriodFrames = 2048;
// With pictures, a joint keeps them in step with the sound: the sound waits for pictures
// that ran longer than it before the joint, a frame or two.
constexpr size_t kJointSilenceFrames = kRate / 10;

struct JoinedCase {
    const char* name;
    // Writes the joined file to `path` from parts made in `scratch`.
    std::function<bool(const ScratchDirectory& scratch, const std::string& path, std::string* error)> make;
    int joints;
};

void PrintTo(const JoinedCase& test, std::ostream* out) { *out << test.name; }

// `copies` copies of the file of `recipe`, end to end.
bool JoinCopies(const ScratchDirectory& scratch, const MediaRecipe& recipe, int copies, const std::string& path, std::string* error) {
    const std::string part = scratch.File("part");
    if (!WriteTestMedia(part, recipe, error)) return false;
    const std::vector<uint8_t> one = ReadBytes(part);
    std::vector<uint8_t> joined;
    for (int i = 0; i < copies; ++i) joined.insert(joined.end(), one.begin(), one.end());
    return WriteBytes(path, joined);
}

JoinedCase ChainedOgg() {
    return {"chained_ogg", [](const ScratchDirectory& scratch, const std::string& path, std::string* error) {
                return JoinCopies(scratch, AudioRecipe("ogg", "libvorbis", "", kRate, 2, 3.0), 2, path, error);
            }, 1};
}

JoinedCase TsSegments() {
    return {"three_ts_segments", [](const ScratchDirectory& scratch, const std::string& path, std::string* error) {
                MediaRecipe recipe = AudioRecipe("mpegts", "aac", "", kRate, 2, 2.0);
                recipe.withVideo = true;
                return JoinCopies(scratch, recipe, 3, path, error);
            }, 2};
}

JoinedCase MatroskaBack() {
    return {"matroska_clusters_two_seconds_back", [](const ScratchDirectory&, const std::string& path, std::string* error) {
                MediaRecipe recipe = AudioRecipe("matroska", "libvorbis", "", kRate, 2, 6.0);
                recipe.withVideo = true;
                recipe.clustersBackAfterSeconds = 4.0;
                recipe.clustersBackSeconds = 2.0;
                return WriteTestMedia(path, recipe, error);
            }, 1};
}

// The data chunk of a WAV file.
std::vector<uint8_t> WaveData(const std::vector<uint8_t>& file) {
    size_t at = 12;
    while (at + 8 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, "data", 4) == 0) return {file.begin() + static_cast<ptrdiff_t>(at + 8), file.end()};
        at += 8 + size + (size & 1);
    }
    return {};
}

class JoinedFilesTest : public testing::TestWithParam<JoinedCase> {
protected:
    void SetUp() override {
        path = scratch.File(std::string(GetParam().name) + ".media");
        std::string error;
        ASSERT_TRUE(GetParam().make(scratch, path, &error)) << error;
        DecodedAudio reference;
        ASSERT_TRUE(DecodeReferenceAudio(path, &reference, &error)) << error;
        ASSERT_EQ(reference.sampleRate, kRate);
        decodedFrames = reference.bytes.size() / static_cast<size_t>(reference.bytesPerSample * reference.channels);
    }

    // What the device played holds the whole sound and no silence but at the joints.
    void ExpectWholeSound(const std::vector<uint8_t>& capture, size_t slackFrames) {
        const size_t joints = static_cast<size_t>(GetParam().joints);
        const size_t played = SoundingPart(capture, kFrameBytes, 0).size() / kFrameBytes;
        EXPECT_GE(played + joints * kPeriodFrames, decodedFrames) << "of " << decodedFrames << " frames decoded";
        EXPECT_LE(played, decodedFrames + joints * slackFrames) << "of " << decodedFrames << " frames decoded";
        EXPECT_LE(LongestInnerSilence(capture, kFrameBytes, 0), slackFrames);
    }

    ScratchDirectory scratch;
    std::string path;
    size_t decodedFrames = 0;
};

TEST_P(JoinedFilesTest, LumoraRenderPlaysAndWritesTheWholeSound) {
    const std::string capture = scratch.File("played.raw");
    const ShellRun played = RunShell(scratch, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + ShellQuoted(capture) + " " +
                                                  ShellQuoted(LUMORA_RENDER) + " " + ShellQuoted(path));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    ExpectWholeSound(ReadBytes(capture), kJointSilenceFrames);

    const ShellRun written = RunShell(scratch, ShellQuoted(LUMORA_RENDER) + " -o " + ShellQuoted(scratch.File("loud.wav")) + " " + ShellQuoted(path));
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // Without the pictures nothing waits for them: the sound follows on at each joint.
    ExpectWholeSound(WaveData(ReadBytes(scratch.File("loud.wav"))), kPeriodFrames);
}

TEST_P(JoinedFilesTest, ThePlayerPlaysTheWholeSound) {
    auto session = XSession::Start();
    ASSERT_TRUE(session) << XSession::LastError();
    const std::string capture = scratch.File("played.raw");
    PlayerProcess player = PlayerProcess::Start(*session, {path}, capture);
    ASSERT_TRUE(player);
    ASSERT_EQ(player.WaitForExit(30s), 0);
    ExpectWholeSound(ReadBytes(capture), kJointSilenceFrames);
}

INSTANTIATE_TEST_SUITE_P(Files, JoinedFilesTest, testing::Values(ChainedOgg(), TsSegments(), MatroskaBack()),
                         [](const testing::TestParamInfo<JoinedCase>& info) { return std::string(info.param.name); });

}  // namespace
