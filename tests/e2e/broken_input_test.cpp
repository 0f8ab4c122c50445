// The corpus of broken and odd inputs through both programs: each ends well within 20 s with
// the outcome stated for it, and (in the sanitizer build) without a sanitizer report, which
// aborts the program and so shows as a failed exit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ostream>
#include <string>

#include "tests/support/broken_media.h"
#include "tests/support/player_process.h"
#include "tests/support/shell_run.h"
#include "tests/support/test_media.h"

void PrintTo(const BrokenInput& input, std::ostream* out) { *out << input.name; }

namespace {

using namespace std::chrono_literals;

// lumora-render on the silent device; `timeout` ends a run that hangs with 124, well apart
// from the tool's own codes.
ShellRun Render(const ScratchDirectory& scratch, const std::string& path) {
    return RunShell(scratch, "SDL_AUDIODRIVER=dummy timeout 20 " + ShellQuoted(LUMORA_RENDER) + " " + ShellQuoted(path));
}

// A FIFO without a writer once kept both programs waiting forever, the player without a
// window.
TEST(OddPaths, WhatIsNotARegularFileEndsBothProgramsWithAReason) {
    ScratchDirectory scratch;
    const std::string fifo = scratch.File("f.ogg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = scratch.File("album.flac");
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "is not a regular file"}, {"/dev/zero", "is not a regular file"}, {directory, "is a directory"}};
    for (const auto& [path, reason] : cases) {
        const ShellRun run = Render(scratch, path);
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_EQ(run.err.rfind("lumora-render: " + path + ": " + reason + " (0x", 0), 0u) << run.err;
        auto session = XSession::Start();
        ASSERT_TRUE(session) << XSession::LastError();
        PlayerProcess player = PlayerProcess::Start(*session, {path});
        EXPECT_EQ(player.WaitForExit(20s), 0) << path;
    }
}

class BrokenInputTest : public testing::TestWithParam<BrokenInput> {
protected:
    std::string Write() {
        const std::string path = scratch.File(GetParam().name + ".wav");
        EXPECT_TRUE(WriteBytes(path, GetParam().bytes));
        return path;
    }
    ScratchDirectory scratch;
};

TEST_P(BrokenInputTest, RenderToolEndsWithTheStatedOutcome) {
    const std::string path = Write();
    const ShellRun run = Render(scratch, path);
    if (GetParam().plays) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("Played to the end.\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Duration: -"), std::string::npos) << "a duration that overflowed: " << run.out;
    } else {
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("lumora-render: " + path + ": " + GetParam().reason), std::string::npos) << run.err;
    }
}

TEST_P(BrokenInputTest, PlayerEndsOnItsOwn) {
    const std::string path = Write();
    auto session = XSession::Start();
    ASSERT_TRUE(session) << XSession::LastError();
    PlayerProcess player = PlayerProcess::Start(*session, {path});
    ASSERT_TRUE(player);
    EXPECT_EQ(player.WaitForExit(20s), 0);
}

INSTANTIATE_TEST_SUITE_P(Corpus, BrokenInputTest, testing::ValuesIn(BrokenInputs()),
                         [](const testing::TestParamInfo<BrokenInput>& info) { return info.param.name; });

}  // namespace
