/*
 * Compares FileUrlOf's whole result with URLs written out by hand, so both the prefix and the
 * escapes are covered. Relative paths have a test of their own.
 */
#include "platform/session/file_url.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace {

struct UrlCase {
    const char* name;
    std::string path;
    std::string url;
};

// googletest finds this through the argument's type and names the case in failure messages.
void PrintTo(const UrlCase& urlCase, std::ostream* out) { *out << urlCase.name; }

class FileUrl : public ::testing::TestWithParam<UrlCase> {};

}  // namespace

// Works on bytes, not characters: C3 BC becomes %C3%BC, and FF 80, which is not UTF-8, is still
// encoded. Slashes stay as separators.
TEST_P(FileUrl, EncodesEveryByteButTheUnreservedOnes) { EXPECT_EQ(FileUrlOf(GetParam().path), GetParam().url); }

INSTANTIATE_TEST_SUITE_P(Cases, FileUrl,
                         ::testing::Values(UrlCase{"Plain", "/music/a-b_c.~1.flac", "file:///music/a-b_c.~1.flac"},
                                           UrlCase{"SpaceAndHash", "/music/my song #2.ogg", "file:///music/my%20song%20%232.ogg"},
                                           UrlCase{"Utf8", "/m\xC3\xBCsik.wav", "file:///m%C3%BCsik.wav"},
                                           UrlCase{"NotUtf8", "/bad\xFF\x80.wav", "file:///bad%FF%80.wav"},
                                           UrlCase{"PercentAndColon", "/50%:10.mp3", "file:///50%25%3A10.mp3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileUrlRelative, TakesTheCurrentDirectory) {
    char directory[4096];
    ASSERT_NE(getcwd(directory, sizeof directory), nullptr);
    // The expected URL comes from FileUrlOf too, so odd characters in the directory are encoded
    // alike.
    EXPECT_EQ(FileUrlOf("song.wav"), FileUrlOf(std::string(directory) + "/song.wav"));
}
