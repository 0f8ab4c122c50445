/*
 * Checks that a name becomes a "file:" URL with an absolute path: a relative name, even one with a
 * colon or a scheme, is joined to the working directory.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/media/source/detail/local_file_url.h"

TEST(LocalFileUrl, IsAlwaysAnAbsoluteLocalFile) {
    char directory[4096];
    ASSERT_NE(getcwd(directory, sizeof directory), nullptr);
    const std::string here = directory;
    EXPECT_EQ(LocalFileUrl("/tmp/a.wav"), "file:/tmp/a.wav");
    EXPECT_EQ(LocalFileUrl("10:30.wav"), "file:" + here + "/10:30.wav");
    EXPECT_EQ(LocalFileUrl("http://example.com/a.wav"), "file:" + here + "/http://example.com/a.wav");
    EXPECT_EQ(LocalFileUrl(""), "");
}
