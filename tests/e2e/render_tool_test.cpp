/*
 * Runs the lumora-render program through the shell and judges it from outside by its exit code,
 * its standard output and its standard error. Each test writes its own input into a fresh scratch
 * directory and hands the quoted path to RunTool, which chooses the sound device by environment
 * variables. Two tests need more than the text: the film test also measures wall-clock time, and
 * the long stream test compares the bytes captured by SDL's disk driver with an amplified
 * reference decode. The Qt test does not start a playback but reads the program's library list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/amplified_reference.h"
#include "tests/support/film_media.h"
#include "tests/support/graph_run.h"
#include "tests/support/shell_run.h"
#include "tests/support/test_media.h"

namespace {

// Runs lumora-render with `arguments` (already quoted for the shell), silently unless
// `audio` names another sound device set-up.
ShellRun RunTool(const ScratchDirectory& scratch, const std::string& arguments,
                 const std::string& audio = "SDL_AUDIODRIVER=dummy") {
    // `audio` stands unquoted in front of the command, so the shell reads it as one or more
    // variable assignments that hold for this process alone. A value with special characters must
    // bring its own quotes. `arguments` is appended as it is, and an empty string runs the tool
    // with no argument.
    return RunShell(scratch, audio + " " + ShellQuoted(LUMORA_RENDER) + " " + arguments);
}

}  // namespace

// MatchesRegex has to match the whole output, so an additional line fails the test as surely as a
// missing one. The duration pattern accepts 0.500 to 0.599 s.
TEST(RenderTool, PlaysAFileToItsEndAndSaysWhatItFound) {
    ScratchDirectory scratch;
    MediaRecipe recipe = AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5);
    recipe.tags = {{"title", "Short one"}};
    std::string error;
    ASSERT_TRUE(WriteTestMedia(scratch.File("short.wav"), recipe, &error)) << error;
    const ShellRun run = RunTool(scratch, "'" + scratch.File("short.wav") + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The media maker writes whole encoder frames, so the file lasts a little over 0.5 s.
    EXPECT_THAT(run.out, testing::MatchesRegex("Title: Short one\nDuration: 0\\.5[0-9][0-9] s\n"
                                               "Audio: 22050 Hz, 1 channels, 16-bit PCM\nPlayed to the end\\.\n"));
}

TEST(RenderTool, AFilmOfSeveralAudioTracksSaysWhichOnePlays) {
    ScratchDirectory scratch;
    FilmRecipe recipe;
    recipe.withVideo = false;
    recipe.seconds = 0.5;
    // The second tone carries the default flag, so the tool should pass over the first one. The
    // output counts tracks from one, which makes index 1 of this list "track 2 of 3".
    recipe.audio = {Tone(300.0, "eng"), Tone(600.0, "fre", "", true), Tone(900.0, "ger")};
    std::string error;
    ASSERT_TRUE(WriteFilm(scratch.File("film.mkv"), recipe, &error)) << error;
    const ShellRun run = RunTool(scratch, "'" + scratch.File("film.mkv") + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, testing::HasSubstr("Audio: 48000 Hz, 2 channels, 16-bit PCM (track 2 of 3)\n"));
    EXPECT_THAT(run.out, testing::Not(testing::HasSubstr("Some streams"))) << "the other tracks are there to choose";
}

// Without a window there is nothing to draw subtitles on: they are left out, and said to be.
TEST(RenderTool, SubtitlesAreStreamsLeftOut) {
    // `inFile` and `beside` say where the subtitle comes from, `leftOut` whether the tool must
    // report a stream it does not play.
    struct Case {
        const char* name;
        bool inFile;
        bool beside;
        bool leftOut;
    };
    const Case cases[] = {
        {"a subtitle stream", true, false, true},
        {"a subtitle file beside the film", false, true, true},
        {"neither", false, false, false},
    };
    for (const Case& c : cases) {
        // A new directory for each case matters: the film has the same name each time, and a
        // film.srt left by the second case would sit beside the film of the third.
        ScratchDirectory scratch;
        FilmRecipe recipe;
        recipe.seconds = 0.5;
        recipe.audio = {Tone(300.0)};
        if (c.inFile) recipe.text = {TextTrack("subrip", {{0.1, 0.3, "line"}})};
        std::string error;
        ASSERT_TRUE(WriteFilm(scratch.File("film.mkv"), recipe, &error)) << error;
        if (c.beside) {
            // The tool is given the film's path alone, so it has to find this file by itself
            // through the shared name "film".
            ASSERT_TRUE(WriteSubtitleFile(scratch.File("film.srt"), {{0.1, 0.3, "line"}}));
        }
        const ShellRun run = RunTool(scratch, "'" + scratch.File("film.mkv") + "'");
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        // Comparing the search result with `leftOut` tests both directions: the sentence must be
        // there in the first two cases and must be absent in the third.
        EXPECT_EQ(run.out.find("Some streams of the file are not played.\n") != std::string::npos, c.leftOut) << c.name << ": " << run.out;
        EXPECT_THAT(run.out, testing::HasSubstr("Played to the end.")) << c.name;
    }
}

TEST(RenderTool, FailuresExitNonZeroWithAClearMessage) {
    ScratchDirectory scratch;
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the tool opens it.
    std::ofstream(scratch.File("notes.txt")) << "not a media file\n";
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // A file that cannot be played gives exit code 1 and a message that names it; a wrong command
    // line gives 2 and the usage text.
    const Case cases[] = {
        {"text file", "'" + scratch.File("notes.txt") + "'", 1, "lumora-render: " + scratch.File("notes.txt") + ": "},
        {"missing file", "'" + scratch.File("none.wav") + "'", 1, "lumora-render: " + scratch.File("none.wav") + ": "},
        {"no file", "", 2, "usage: lumora-render [-v] FILE"},
    };
    for (const Case& c : cases) {
        const ShellRun run = RunTool(scratch, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        // rfind with position 0 looks at the start alone, so this is a "begins with" test. The
        // reason that follows the path is left open.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
    }
}

// Without a window the pictures still take their time: a film with or without sound plays as
// long as it lasts.
TEST(RenderTool, AFilmPlaysItsPicturesInTimeWithoutShowingThem) {
    struct Case {
        const char* name;
        bool withSound;
    };
    for (const Case& c : {Case{"pictures only", false}, Case{"pictures and sound", true}}) {
        ScratchDirectory scratch;
        // Without sound the recipe starts from the defaults, which is why the container is set
        // again below for both cases.
        MediaRecipe recipe = c.withSound ? AudioRecipe("mp4", "aac") : MediaRecipe{};
        recipe.container = "mp4";
        recipe.seconds = 1.5;
        recipe.withVideo = true;
        recipe.videoWidth = 128;
        recipe.videoHeight = 96;
        std::string error;
        ASSERT_TRUE(WriteTestMedia(scratch.File("film.mp4"), recipe, &error)) << error;
        // The measured time includes starting the process and opening the file. That can only
        // lengthen it, so the test sets a lower bound and no upper one: 1.4 s for a film of 1.5 s.
        const auto began = std::chrono::steady_clock::now();
        const ShellRun run = RunTool(scratch, "'" + scratch.File("film.mp4") + "'");
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        EXPECT_THAT(run.out, testing::HasSubstr("Video: 128x96, not shown\n")) << c.name;
        EXPECT_THAT(run.out, testing::EndsWith("Played to the end.\n")) << c.name;
        EXPECT_GE(took, 1.4) << c.name << ": not before the last picture's time";
    }
}

// It opens no window, so it loads no window toolkit: the Qt libraries stay out of its process.
TEST(RenderTool, LoadsNoQtLibrary) {
    ScratchDirectory scratch;
    const ShellRun run = RunShell(scratch, "ldd " + ShellQuoted(LUMORA_RENDER));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without this check an empty or unrelated list would pass the Qt check below.
    EXPECT_THAT(run.out, testing::HasSubstr("libavcodec")) << "the list is the program's";
    EXPECT_THAT(run.out, testing::Not(testing::HasSubstr("libQt")));
}

// Longer than the stated duration plus the old 10 s of patience, so a tool that gives up
// there loses audio.
TEST(RenderTool, AStreamThatOutlastsItsStatedDurationPlaysToItsEnd) {
    ScratchDirectory scratch;
    MediaRecipe recipe = AudioRecipe("matroska", "pcm_s16le", "", 8000, 1, 12.0);
    // The file claims 1 s but holds 12 s. Giving up 10 s after the stated end would stop at 11 s
    // and lose the last second.
    recipe.statedSeconds = 1.0;
    std::string error;
    ASSERT_TRUE(WriteTestMedia(scratch.File("long.mka"), recipe, &error)) << error;
    DecodedAudio reference;
    ASSERT_TRUE(DecodeReferenceAudio(scratch.File("long.mka"), &reference, &error)) << error;
    const std::string capture = scratch.File("played.raw");
    const ShellRun run = RunTool(scratch, "'" + scratch.File("long.mka") + "'",
                                "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + capture + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, testing::HasSubstr("Duration: 1.000 s\n"));
    EXPECT_THAT(run.out, testing::EndsWith("Played to the end.\n"));
    const size_t frameBytes = DeviceFrameBytes(reference);
    const uint8_t silence = DeviceSilence(reference);
    // Both streams are trimmed with the same frame size and silence value, so silence the device
    // adds around the sound does not count as a difference.
    const std::vector<uint8_t> played = SoundingPart(ReadBytes(capture), frameBytes, silence);
    const std::vector<uint8_t> expected = SoundingPart(AmplifiedReference(reference), frameBytes, silence);
    // The sizes are compared apart from the contents, so lost audio shows up as two byte counts;
    // the comparison below yields just true or false.
    EXPECT_EQ(played.size(), expected.size());
    EXPECT_TRUE(played == expected) << "the device played the whole stream, amplified";
}
