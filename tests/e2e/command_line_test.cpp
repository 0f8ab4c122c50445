// Both programs from a terminal: --help and --version as the sole argument, and the one line
// the player prints for a file that it cannot play, in the headless player's words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/player_process.h"
#include "tests/support/shell_run.h"
#include "tests/support/test_media.h"
#include "tests/support/x_session.h"

namespace {

// Runs `command` (quoted for the shell) silently, in `scratch`.
ShellRun RunProgram(const ScratchDirectory& scratch, const std::string& command) {
    return RunShell(scratch, "cd " + ShellQuoted(scratch.Path()) + " && SDL_AUDIODRIVER=dummy " + command);
}

}  // namespace

// Without a display: the answers need no window system.
TEST(HelpAndVersion, AsTheSoleArgumentAnswerOnStandardOutput) {
    ScratchDirectory scratch;
    struct Case {
        std::string program;
        const char* option;
        const char* start;
    };
    const Case cases[] = {
        {LumoraBinary(), "--help", "Usage: lumora [-m] [-s] [-t CAPTION] FILE\n"},
        {LumoraBinary(), "--version", "lumora " LUMORA_VERSION "\n"},
        {LUMORA_RENDER, "--help", "usage: lumora-render FILE\n"},
        {LUMORA_RENDER, "--version", "lumora-render " LUMORA_VERSION "\n"},
    };
    for (const Case& c : cases) {
        const ShellRun run = RunProgram(scratch, "env -u DISPLAY " + ShellQuoted(c.program) + " " + c.option);
        EXPECT_EQ(run.exitCode, 0) << c.program << " " << c.option;
        EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << c.program << " " << c.option << ":\n" << run.out;
        EXPECT_EQ(run.err, "") << c.program << " " << c.option;
    }
    const std::string help = RunProgram(scratch, ShellQuoted(LumoraBinary()) + " --help").out;
    for (const char* control : {"Space", "m ", "f, Alt+Enter", "Escape", "Left, Right", ">, <", "q, Ctrl+W", "-m", "-s",
                                "-t CAPTION", "--desktop"}) {
        EXPECT_NE(help.find(control), std::string::npos) << control;
    }
}

// Without a file to play the player says how to give one, in one line, and opens nothing.
TEST(HelpAndVersion, WithoutArgumentsThePlayerPrintsItsUsageLine) {
    ScratchDirectory scratch;
    for (const char* arguments : {"", " ''", " '' ''"}) {
        const ShellRun run = RunProgram(scratch, "env -u DISPLAY " + ShellQuoted(LumoraBinary()) + arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments;
        EXPECT_EQ(run.err, "Usage: lumora [-m] [-s] [-t CAPTION] FILE | --desktop [FILE...] | --help | --version\n")
            << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
}

class UnplayableFile : public ::testing::Test {
protected:
    void SetUp() override {
        session = XSession::Start();
        ASSERT_TRUE(session) << XSession::LastError();
    }

    ShellRun RunPlayer(const std::string& arguments) {
        return RunProgram(scratch, session->DisplayVariable() + " " + ShellQuoted(LumoraBinary()) + " " + arguments);
    }

    std::unique_ptr<XSession> session;
    ScratchDirectory scratch;
};

// The player closes as before, exit code 0, and says why in one line; the reason is the one
// lumora-render gives for the same file. A file named --help among other arguments, or
// written ./--help, is a file.
TEST_F(UnplayableFile, ThePlayerSaysWhyInOneLineWithTheHeadlessPlayersReason) {
    std::ofstream(scratch.File("notes.txt")) << "not a media file\n";
    std::ofstream(scratch.File("--help")) << "not a media file either\n";
    std::filesystem::create_directory(scratch.File("folder"));
    for (const std::string& file : {scratch.File("notes.txt"), scratch.File("none.wav"), scratch.File("folder"),
                                   std::string("./--help")}) {
        const ShellRun render = RunProgram(scratch, ShellQuoted(LUMORA_RENDER) + " " + ShellQuoted(file));
        const std::string prefix = "lumora-render: " + file + ": ";
        ASSERT_EQ(render.err.rfind(prefix, 0), 0u) << render.err;
        const std::string reason = render.err.substr(prefix.size(), render.err.rfind(" (0x") - prefix.size());
        const ShellRun run = RunPlayer(ShellQuoted(file));
        EXPECT_EQ(run.exitCode, 0) << file;
        EXPECT_EQ(run.err, "lumora: " + file + ": " + reason + "\n");
        EXPECT_EQ(run.out, "") << file;
    }
    const ShellRun withOption = RunPlayer("-m --help");
    EXPECT_EQ(withOption.exitCode, 0);
    EXPECT_THAT(withOption.err, testing::StartsWith("lumora: --help: "));
    EXPECT_EQ(withOption.out, "");
}

// In normal use the player prints nothing at all.
TEST_F(UnplayableFile, AFileThatPlaysPrintsNothing) {
    std::string error;
    ASSERT_TRUE(WriteTestMedia(scratch.File("short.wav"), AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5), &error)) << error;
    const ShellRun run = RunPlayer(ShellQuoted(scratch.File("short.wav")));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
}
