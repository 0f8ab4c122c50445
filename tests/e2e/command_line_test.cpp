// Both programs from a terminal: --help and --version as the sole argument, the one line the
// player prints for a file that it cannot play, in the headless player's words, with none of
// the media libraries' own lines before it, and the one line that says it plays silently.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
        {LUMORA_RENDER, "--help", "usage: lumora-render [-v] FILE\n"},
        {LUMORA_RENDER, "--version", "lumora-render " LUMORA_VERSION "\n"},
    };
    for (const Case& c : cases) {
        const ShellRun run = RunProgram(scratch, "env -u DISPLAY " + ShellQuoted(c.program) + " " + c.option);
        EXPECT_EQ(run.exitCode, 0) << c.program << " " << c.option;
        EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << c.program << " " << c.option << ":\n" << run.out;
        EXPECT_EQ(run.err, "") << c.program << " " << c.option;
    }
    const std::string help = RunProgram(scratch, ShellQuoted(LumoraBinary()) + " --help").out;
    for (const char* control : {"Space", "m ", "i ", "9, /", "0, *", "f, Alt+Enter", "Escape", "Left, Right", "Up, Down", "PgDn, PgUp", "Home", ">, <", "q, Ctrl+W",
                                "-m", "-s", "-t CAPTION", "--desktop"}) {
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

    // The reason lumora-render gives for `file`, without its code.
    std::string RenderReason(const std::string& file) {
        const ShellRun render = RunProgram(scratch, ShellQuoted(LUMORA_RENDER) + " " + ShellQuoted(file));
        const std::string prefix = "lumora-render: " + file + ": ";
        EXPECT_EQ(render.err.rfind(prefix, 0), 0u) << render.err;
        EXPECT_EQ(std::count(render.err.begin(), render.err.end(), '\n'), 1) << render.err;
        const std::string line = render.err.substr(0, render.err.find('\n'));
        return line.substr(prefix.size(), line.rfind(" (0x") - prefix.size());
    }

    std::unique_ptr<XSession> session;
    ScratchDirectory scratch;
};

// A 10 s video (H.264 and AAC) cut after `length` bytes, or 0: just after its index. With
// its index at the end, as a camera writes it while recording, the first 20,000 bytes do not
// open. With the index first, as phones and web videos have it, the file cut just after the
// index opens and promises 10 s, and its decoders get nothing but the start of one packet;
// cut later, it plays what it holds.
std::vector<uint8_t> CutVideo(const ScratchDirectory& scratch, bool indexFirst, size_t length) {
    MediaRecipe recipe = AudioRecipe("mp4", "aac", "", 44100, 2, 10.0);
    recipe.withVideo = true;
    recipe.videoWidth = 640;
    recipe.videoHeight = 360;
    recipe.indexFirst = indexFirst;
    std::string error;
    const std::string whole = scratch.File("whole.mp4");
    EXPECT_TRUE(WriteTestMedia(whole, recipe, &error)) << error;
    std::vector<uint8_t> bytes = ReadBytes(whole);
    if (length == 0) {
        // Top-level boxes: a 32-bit big-endian size, then the type.
        const auto boxSize = [&](size_t at) {
            return size_t{bytes[at]} << 24 | size_t{bytes[at + 1]} << 16 | size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        };
        size_t at = 0;
        while (at + 8 <= bytes.size() && std::string(bytes.begin() + at + 4, bytes.begin() + at + 8) != "moov") {
            at += boxSize(at);
        }
        length = at + boxSize(at) + 64;
    }
    EXPECT_GT(bytes.size(), length);
    bytes.resize(std::min(bytes.size(), length));
    return bytes;
}

// The player closes as before, exit code 0, and says why in one line; the reason is the one
// lumora-render gives for the same file. A file named --help among other arguments, or
// written ./--help, is a file.
TEST_F(UnplayableFile, ThePlayerSaysWhyInOneLineWithTheHeadlessPlayersReason) {
    std::ofstream(scratch.File("notes.txt")) << "not a media file\n";
    std::ofstream(scratch.File("--help")) << "not a media file either\n";
    std::filesystem::create_directory(scratch.File("folder"));
    for (const std::string& file : {scratch.File("notes.txt"), scratch.File("none.wav"), scratch.File("folder"),
                                   std::string("./--help")}) {
        const std::string reason = RenderReason(file);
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

// FFmpeg has lines of its own about such files; they once came before the reason, and the
// video cut after its index closed the player without any word at all.
TEST_F(UnplayableFile, ADamagedVideoGivesTheReasonAloneInBothPrograms) {
    // The player has no word for a file that plays what it holds: where the sound ended is
    // lumora-render's note alone.
    const struct {
        const char* name;
        bool indexFirst;
        size_t length;
        const char* reason;  // how lumora-render's line starts after the name
        bool playerSays;
    } cases[] = {
        {"cut_before_the_index.mp4", false, 20000, "the file is damaged or not a media file", true},
        {"cut_after_the_index.mp4", true, 0, "no sound could be decoded", true},
        {"cut_in_the_third_second.mp4", true, 400000, "stream ended at 2.", false},
    };
    for (const auto& c : cases) {
        const std::string file = scratch.File(c.name);
        ASSERT_TRUE(WriteBytes(file, CutVideo(scratch, c.indexFirst, c.length)));
        const std::string reason = RenderReason(file);
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << c.name << ": " << reason;
        const ShellRun written = RunProgram(scratch, ShellQuoted(LUMORA_RENDER) + " -f -o out.wav " + ShellQuoted(file));
        EXPECT_EQ(std::count(written.err.begin(), written.err.end(), '\n'), 1) << written.err;
        const ShellRun run = RunPlayer(ShellQuoted(file));
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(run.err, c.playerSays ? "lumora: " + file + ": " + reason + "\n" : "") << c.name;
        // For a diagnosis, -v lets FFmpeg speak again.
        const ShellRun told = RunProgram(scratch, ShellQuoted(LUMORA_RENDER) + " -v " + ShellQuoted(file));
        EXPECT_GT(std::count(told.err.begin(), told.err.end(), '\n'), 1) << told.err;
    }
}

// A machine without sound (here an ALSA device that does not exist) plays silently, and
// says so once instead of printing the sound system's search for a card.
TEST_F(UnplayableFile, WithoutASoundDeviceOneLineSaysItPlaysSilently) {
    std::string error;
    ASSERT_TRUE(WriteTestMedia(scratch.File("short.wav"), AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5), &error)) << error;
    const std::string noDevice = "SDL_AUDIODRIVER=alsa AUDIODEV=lumora-no-such-device ";
    const ShellRun played = RunProgram(scratch, noDevice + ShellQuoted(LUMORA_RENDER) + " short.wav");
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_EQ(played.err, "lumora-render: no sound device could be opened: playing silently\n");
    const ShellRun run = RunProgram(scratch, session->DisplayVariable() + " " + noDevice + ShellQuoted(LumoraBinary()) + " short.wav");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "lumora: no sound device could be opened: playing silently\n");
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
