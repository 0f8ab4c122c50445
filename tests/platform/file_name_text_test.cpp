/*
 * Checks how wide file names turn into file system bytes and back, and how a name turns into a
 * file URL. One table serves both directions, except for the lone high surrogate, which becomes
 * U+FFFD and so cannot be restored. The expected URLs are built from the current directory,
 * because relative names are resolved against it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/media/file_name_text.h"

namespace {

struct NameCase {
    const char* what;
    std::u16string wide;
    std::string bytes;
};

void PrintTo(const NameCase& test, std::ostream* out) { *out << test.what; }

class FileNameBytesTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameBytesTest, GivesTheFileSystemBytes) {
    EXPECT_EQ(FileNameBytes(GetParam().wide.c_str()), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameBytesTest,
    testing::Values(NameCase{"ascii", u"/music/a b.wav", "/music/a b.wav"},
                    NameCase{"accented", u"caf\u00e9.ogg", "caf\xc3\xa9.ogg"},
                    NameCase{"astral", u"\U0001F3B5.mp3", "\xf0\x9f\x8e\xb5.mp3"},
                    NameCase{"undecodable byte", u"x\xdcff.wav", "x\xff.wav"},
                    NameCase{"lone high surrogate", u"a\xd800" u"b", "a\xef\xbf\xbd" "b"}),
    [](const testing::TestParamInfo<NameCase>& info) {
        std::string name = info.param.what;
        // Test names may not contain spaces, so "undecodable byte" becomes "undecodable_byte".
        for (char& c : name) c = c == ' ' ? '_' : c;
        return name;
    });

TEST_P(FileNameBytesTest, RoundTripsThroughTheWideName) {
    if (std::string(GetParam().what) == "lone high surrogate") GTEST_SKIP() << "not a name read from bytes";
    EXPECT_EQ(WideFileName(GetParam().bytes), GetParam().wide);
}

TEST(FileNameText, NullNameIsEmpty) { EXPECT_EQ(FileNameBytes(nullptr), ""); }

TEST(FileNameText, InvalidUtf8TagBytesBecomeReplacementCharacters) {
    EXPECT_EQ(WideFromUtf8("Caf\xc3\xa9 \xff!"), u"Caf\u00e9 \ufffd!");
    EXPECT_EQ(WideFromUtf8("\xc0\xaf"), u"\ufffd\ufffd") << "an overlong form is not valid";
    EXPECT_EQ(WideFromUtf8("\xf0\x9f\x8e\xb5"), u"\U0001F3B5");
}

TEST(FileNameText, UrlIsAlwaysAnAbsoluteLocalFile) {
    char directory[4096];
    ASSERT_NE(getcwd(directory, sizeof directory), nullptr);
    const std::string here = directory;
    EXPECT_EQ(LocalFileUrl("/tmp/a.wav"), "file:/tmp/a.wav");
    // Text before a colon could pass for a URL scheme; the prefix and the absolute path make it a
    // plain file name, even when it looks like a web address.
    EXPECT_EQ(LocalFileUrl("10:30.wav"), "file:" + here + "/10:30.wav");
    EXPECT_EQ(LocalFileUrl("http://example.com/a.wav"), "file:" + here + "/http://example.com/a.wav");
    // An empty name stays empty and does not turn into the current directory.
    EXPECT_EQ(LocalFileUrl(""), "");
}

}  // namespace
