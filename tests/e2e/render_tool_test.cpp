#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_media.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs lumora-render silently with `arguments` (already quoted for the shell).
ToolRun RunTool(const ScratchDirectory& scratch, const std::string& arguments) {
    const std::string command = "SDL_AUDIODRIVER=dummy '" LUMORA_RENDER "' " + arguments + " >'" +
                                scratch.File("out.txt") + "' 2>'" + scratch.File("err.txt") + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(scratch.File("out.txt"));
    run.err = ReadFile(scratch.File("err.txt"));
    return run;
}

}  // namespace

TEST(RenderTool, PlaysAFileToItsEndAndSaysWhatItFound) {
    ScratchDirectory scratch;
    MediaRecipe recipe = AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5);
    recipe.tags = {{"title", "Short one"}};
    std::string error;
    ASSERT_TRUE(WriteTestMedia(scratch.File("short.wav"), recipe, &error)) << error;
    const ToolRun run = RunTool(scratch, "'" + scratch.File("short.wav") + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The media maker writes whole encoder frames, so the file lasts a little over 0.5 s.
    EXPECT_THAT(run.out, testing::MatchesRegex("Title: Short one\nDuration: 0\\.5[0-9][0-9] s\n"
                                               "Audio: 22050 Hz, 1 channels, 16-bit PCM\nPlayed to the end\\.\n"));
}

TEST(RenderTool, FailuresExitNonZeroWithAClearMessage) {
    ScratchDirectory scratch;
    std::ofstream(scratch.File("notes.txt")) << "not a media file\n";
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"text file", "'" + scratch.File("notes.txt") + "'", 1, "lumora-render: " + scratch.File("notes.txt") + ": "},
        {"missing file", "'" + scratch.File("none.wav") + "'", 1, "lumora-render: " + scratch.File("none.wav") + ": "},
        {"no file", "", 2, "usage: lumora-render FILE"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(scratch, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
    }
}
