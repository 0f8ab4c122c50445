/*
 * Checks the conversion between paths and file URLs in both directions, then as a round trip.
 * Encoding runs as one parameterized test per UrlCase, decoding as a loop over a table. Paths
 * count as plain bytes, so names that are not valid UTF-8 must survive too.
 */
#include "platform/crt/file_url.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

namespace {

struct UrlCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string path;
    std::string url;
};

// GoogleTest finds this overload by the argument's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const UrlCase& urlCase, std::ostream* out) { *out << urlCase.name; }

class FileUrl : public ::testing::TestWithParam<UrlCase> {};

}  // namespace

// Letters, digits, "-", ".", "_", "~" and the separating slash stay; other bytes become "%" and
// two upper-case digits, so the bytes C3 BC give "%C3%BC".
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
    EXPECT_EQ(FileUrlOf("song.wav"), FileUrlOf(std::string(directory) + "/song.wav"));
}

// A URL names a file here only with the file scheme and no other machine; its escapes give
// the name's bytes back, whatever they are.
TEST(PathOfFileUrl, DecodesLocalFileUrlsAndRefusesEveryOtherUrl) {
    const struct {
        const char* url;
        bool local;
        std::string path;
    } cases[] = {
        {"file:///music/my%20song%20%232.ogg", true, "/music/my song #2.ogg"},
        {"file:///bad%FF%80.wav", true, "/bad\xFF\x80.wav"},
        {"file:///m%c3%bcsik.wav", true, "/m\xC3\xBCsik.wav"},
        {"FILE://localhost/a.wav", true, "/a.wav"},
        {"file://LocalHost/a.wav", true, "/a.wav"},
        {"file:/a b.wav", true, "/a b.wav"},
        {"file:///", true, "/"},
        {"file://otherhost/a.wav", false, ""},
        {"file://localhostx/a.wav", false, ""},
        {"file://localhost", false, ""},
        {"file:relative.wav", false, ""},
        {"file:///a%2", false, ""},
        {"file:///a%zz.wav", false, ""},
        {"file:///a%00b.wav", false, ""},
        {"file:///a.wav?x=1", false, ""},
        {"file:///a.wav#t=3", false, ""},
        {"http://example.org/a.wav", false, ""},
        {"/plain/path.wav", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string path = "untouched";
        EXPECT_EQ(PathOfFileUrl(c.url, &path), c.local) << c.url;
        EXPECT_EQ(path, c.local ? c.path : "untouched") << c.url;
    }
}

TEST(PathOfFileUrl, GivesBackWhatFileUrlOfEncoded) {
    std::string bytes;
    // Starts at 1 because a file name cannot hold a zero byte, and the decoder refuses "%00".
    for (int byte = 1; byte < 256; ++byte) bytes += static_cast<char>(byte);
    // The second path holds a literal "%41". Its percent sign must be encoded, giving "%2541", or
    // decoding would turn it into "A".
    for (const std::string& path : {"/" + bytes, std::string("/a/b c/%41")}) {
        std::string decoded;
        ASSERT_TRUE(PathOfFileUrl(FileUrlOf(path), &decoded));
        EXPECT_EQ(decoded, path);
    }
}
