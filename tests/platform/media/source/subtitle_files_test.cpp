/*
 * Fills a scratch directory with files that hold only a line break and checks which of them
 * SubtitleFilesBeside lists for a film, in what order, and with which language and path.
 */
#include "platform/media/source/detail/subtitle_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/test_media.h"

namespace {

// The files a user keeps beside film.mkv, and the others a directory holds.
TEST(SubtitleFiles, TheFilesNamedAsTheFilmComeByTheirExtensionThenPlainBeforeTheirLanguages) {
    ScratchDirectory scratch;
    for (const char* name : {"film.mkv", "film.vtt", "film.en.srt", "film.srt", "film.de.srt", "film.ASS", "film.fr.forced.ssa",
                             "film.txt", "films.srt", "other.srt", "film.mkv.srt", "film.srt.bak"}) {
        std::ofstream(scratch.File(name)) << "\n";
    }
    const std::vector<SubtitleFileName> found = SubtitleFilesBeside(scratch.File("film.mkv"));
    // Extensions go srt, ass, ssa, vtt whatever their case, and names keep their spelling. A name
    // may follow the film's with or without its extension, so film.mkv.srt counts as plain. Of
    // "fr.forced" only "fr" is the language.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"film.mkv.srt", ""}, {"film.srt", ""}, {"film.de.srt", "de"}, {"film.en.srt", "en"},
        {"film.ASS", ""}, {"film.fr.forced.ssa", "fr"}, {"film.vtt", ""},
    };
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].name, expected[i].first) << i;
        EXPECT_EQ(found[i].language, expected[i].second) << i;
        EXPECT_EQ(found[i].path, scratch.File(expected[i].first)) << i;
    }
}

TEST(SubtitleFiles, ARelativeNameLooksInTheCurrentDirectoryAndAMissingOneFindsNothing) {
    ScratchDirectory scratch;
    std::ofstream(scratch.File("clip.srt")) << "\n";
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(scratch.Path().c_str()), 0);
    const std::vector<SubtitleFileName> found = SubtitleFilesBeside("clip.mp4");
    // The current directory belongs to the whole process, so it is put back before the results are
    // checked; a failed ASSERT returns at once and would leave later tests in the scratch
    // directory.
    ASSERT_EQ(chdir(previous), 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, "clip.srt");
    EXPECT_TRUE(SubtitleFilesBeside(scratch.File("none/clip.mp4")).empty());
}

}  // namespace
