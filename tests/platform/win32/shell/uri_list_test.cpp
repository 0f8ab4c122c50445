/*
 * Runs LocalFilesOfUriList over a table of URI lists and compares the paths it returns, in order,
 * with those expected.
 */
#include "platform/win32/shell/detail/uri_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UriList, TheLocalFilesInTheirOrderAndNothingElse) {
    // An empty host and "localhost" both count as this machine. Percent escapes become raw bytes,
    // so "%20" gives a space and "%FF" the single byte 0xFF, even though that is not valid UTF-8.
    const struct {
        const char* name;
        std::string list;
        std::vector<std::string> files;
    } cases[] = {
        {"one file", "file:///music/a.wav\r\n", {"/music/a.wav"}},
        {"several, the last without a line end", "file:///a.wav\r\nfile:///b%20c.ogg", {"/a.wav", "/b c.ogg"}},
        {"bare line feeds", "file:///a.wav\nfile:///b.wav\n", {"/a.wav", "/b.wav"}},
        {"comments and empty lines", "# dragged\r\n\r\nfile:///a.wav\r\n#file:///b.wav\r\n", {"/a.wav"}},
        {"other schemes and machines left out",
         "https://example.org/a.mp3\r\nfile://elsewhere/b.wav\r\nfile://localhost/c.wav\r\n",
         {"/c.wav"}},
        {"names that are not UTF-8", "file:///bad%FF.wav\r\n", {"/bad\xFF.wav"}},
        {"nothing", "", {}},
        {"a lone line end", "\r\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LocalFilesOfUriList(c.list), c.files) << c.name;
}

}  // namespace
