// The corpus of broken and odd inputs through both programs: each ends well within 20 s with
// the outcome stated for it, and (in the sanitizer build) without a sanitizer report, which
// aborts the program and so shows as a failed exit.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/broken_media.h"
#include "tests/support/player_process.h"
#include "tests/support/test_media.h"

void PrintTo(const BrokenInput& input, std::ostream* out) { *out << input.name; }

namespace {

using namespace std::chrono_literals;

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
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
    // `timeout` ends a run that hangs with 124, well apart from the tool's own codes.
    const std::string command = "SDL_AUDIODRIVER=dummy timeout 20 '" LUMORA_RENDER "' '" + path + "' >'" +
                                scratch.File("out.txt") + "' 2>'" + scratch.File("err.txt") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string out = ReadText(scratch.File("out.txt"));
    const std::string err = ReadText(scratch.File("err.txt"));
    if (GetParam().plays) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        EXPECT_NE(out.find("Played to the end.\n"), std::string::npos) << out;
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 1) << err;
        EXPECT_NE(err.find("lumora-render: " + path + ": " + GetParam().reason), std::string::npos) << err;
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
