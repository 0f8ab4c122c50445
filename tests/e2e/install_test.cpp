// `cmake --install` into a scratch DESTDIR: the programs, the desktop entry, the icons, the
// metadata, the man pages and the copyright and change log land where the desktop looks for
// them, the entry, the metadata and the pages pass their validators, and the installed
// headless player plays a file. The Debian package is clean for lintian, and making it leaves
// the install's own list of files for the uninstall.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shell_run.h"
#include "tests/support/test_media.h"

namespace {

// Runs a shell command line with its output in `output`; the exit code, or -1.
int Shell(const std::string& line, const std::string& output) {
    // The redirections join the end of the line, so they cover its last command. `2>&1` comes
    // after `>` so that errors land in the same file, and each call starts that file anew.
    const int status = std::system((line + " >" + ShellQuoted(output) + " 2>&1").c_str());
    // std::system gives a wait status, not an exit code: a command that exits with 1 arrives as
    // 256 on Linux. A shell ended by a signal, or one that could not be started, gives -1, which
    // no expected code equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The value of `key=` in a desktop entry, or empty.
std::string EntryValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 matches only at the start of the line, so looking for `Exec`
        // passes over `TryExec=lumora`. The first match wins, whatever group of the entry it
        // stands in.
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "";
}

// GoogleTest builds a fixture for each test, so each one installs afresh into its own scratch
// directory and none sees another's files.
class Install : public ::testing::Test {
protected:
    void SetUp() override {
        root = scratch.File("root");
        // DESTDIR is set for this one command and goes in front of the prefix, so
        // `/usr/bin/lumora` is written to `<root>/usr/bin/lumora`. Installed() relies on that
        // layout.
        const std::string line = "DESTDIR=" + ShellQuoted(root) + " " + ShellQuoted(CMAKE_COMMAND) + " --install " +
                                 ShellQuoted(LUMORA_BUILD_DIR) + " --prefix /usr";
        // A failed assertion here keeps the test body from running on a half-made tree; the
        // install log becomes the message.
        ASSERT_EQ(Shell(line, scratch.File("install.log")), 0) << ReadFileText(scratch.File("install.log"));
    }

    // The path is relative to the prefix and has no leading slash.
    std::string Installed(const std::string& path) const { return root + "/usr/" + path; }

    // Runs a command on an installed file; the exit code, with the output in `output`.
    int Check(const std::string& command, const std::string& path) {
        // The command stays unquoted so that it can carry options, as in `groff -man -ww -z`; only
        // the path is quoted. check.log is written over each time, so CheckOutput() speaks of the
        // latest Check() alone.
        return Shell(command + " " + ShellQuoted(Installed(path)), scratch.File("check.log"));
    }
    std::string CheckOutput() const { return ReadFileText(scratch.File("check.log")); }

    ScratchDirectory scratch;
    std::string root;
};

}  // namespace

TEST_F(Install, PutsEveryFileWhereTheDesktopLooks) {
    const std::string id = LUMORA_APP_ID;
    std::vector<std::string> files = {"bin/lumora",
                                      "bin/lumora-render",
                                      "share/applications/" + id + ".desktop",
                                      "share/metainfo/" + id + ".metainfo.xml",
                                      "share/man/man1/lumora.1.gz",
                                      "share/man/man1/lumora-render.1.gz",
                                      "share/doc/lumora/copyright",
                                      "share/doc/lumora/changelog.gz"};
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        files.push_back("share/icons/hicolor/" + square + "/apps/" + id + ".png");
    }
    for (const std::string& file : files) EXPECT_TRUE(std::filesystem::is_regular_file(Installed(file))) << file;
    for (const char* program : {"bin/lumora", "bin/lumora-render"}) {
        const auto permissions = std::filesystem::status(Installed(program)).permissions();
        EXPECT_NE(permissions & std::filesystem::perms::others_exec, std::filesystem::perms::none) << program;
    }
}

TEST_F(Install, TheDesktopEntryAndTheMetadataPassTheirValidators) {
    const std::string id = LUMORA_APP_ID;
    EXPECT_EQ(Check("desktop-file-validate", "share/applications/" + id + ".desktop"), 0) << CheckOutput();
    EXPECT_EQ(CheckOutput(), "");
    EXPECT_EQ(Check("appstreamcli validate --no-net", "share/metainfo/" + id + ".metainfo.xml"), 0) << CheckOutput();
    for (const char* page : {"share/man/man1/lumora.1.gz", "share/man/man1/lumora-render.1.gz"}) {
        EXPECT_EQ(Shell("zcat " + ShellQuoted(Installed(page)) + " | groff -man -ww -z", scratch.File("check.log")), 0) << page;
        EXPECT_EQ(CheckOutput(), "") << page;
    }
}

// One id everywhere; every media type is a canonical name of the installed shared-mime-info,
// not an alias that launchers may not match.
TEST_F(Install, TheDesktopEntryNamesTheIdAndCanonicalMediaTypes) {
    const std::string id = LUMORA_APP_ID;
    const std::string entry = ReadFileText(Installed("share/applications/" + id + ".desktop"));
    EXPECT_EQ(EntryValue(entry, "Exec"), "lumora --desktop %F");
    EXPECT_EQ(EntryValue(entry, "TryExec"), "lumora");
    EXPECT_EQ(EntryValue(entry, "Icon"), id);
    EXPECT_EQ(EntryValue(entry, "StartupWMClass"), id);
    EXPECT_EQ(EntryValue(entry, "Categories"), "AudioVideo;Audio;Video;Player;");
    EXPECT_THAT(ReadFileText(Installed("share/metainfo/" + id + ".metainfo.xml")),
                testing::HasSubstr("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"));
    std::set<std::string> canonical;
    std::istringstream types(ReadFileText("/usr/share/mime/types"));
    for (std::string type; std::getline(types, type);) canonical.insert(type);
    ASSERT_FALSE(canonical.empty());
    std::istringstream mimeTypes(EntryValue(entry, "MimeType"));
    int count = 0;
    for (std::string type; std::getline(mimeTypes, type, ';'); ++count) EXPECT_EQ(canonical.count(type), 1u) << type;
    EXPECT_GT(count, 20);
}

TEST_F(Install, TheInstalledHeadlessPlayerPlaysAFile) {
    std::string error;
    ASSERT_TRUE(WriteTestMedia(scratch.File("short.wav"), AudioRecipe("wav", "pcm_s16le", "", 22050, 1, 0.5), &error)) << error;
    // SDL's dummy driver takes the sound, so the test needs no audio device.
    EXPECT_EQ(Shell("SDL_AUDIODRIVER=dummy " + ShellQuoted(Installed("bin/lumora-render")) + " " + ShellQuoted(scratch.File("short.wav")),
                    scratch.File("render.log")),
              0);
    EXPECT_THAT(ReadFileText(scratch.File("render.log")), testing::EndsWith("Played to the end.\n"));
    // DISPLAY is removed to show that the version is printed without an X server.
    EXPECT_EQ(Shell("env -u DISPLAY " + ShellQuoted(Installed("bin/lumora")) + " --version", scratch.File("version.log")), 0);
    EXPECT_EQ(ReadFileText(scratch.File("version.log")), "lumora " LUMORA_VERSION "\n");
}

// The package's dependencies come from the libraries the programs link (libass for the
// subtitles), plus Qt's X11 platform plugin, which is loaded at run time, and the font the
// subtitles fall back on.
TEST_F(Install, ADebianPackageBuildsWithItsDependencies) {
    const std::string packages = scratch.File("packages");
    ASSERT_EQ(Shell("cpack -G DEB --config " + ShellQuoted(std::string(LUMORA_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                        ShellQuoted(packages),
                    scratch.File("cpack.log")),
              0)
        << ReadFileText(scratch.File("cpack.log"));
    const std::string package = packages + "/lumora_" LUMORA_VERSION "_amd64.deb";
    ASSERT_EQ(Shell("dpkg-deb -f " + ShellQuoted(package) + " Depends", scratch.File("depends.txt")), 0);
    const std::string depends = ReadFileText(scratch.File("depends.txt"));
    for (const char* library : {"qt6-qpa-plugins", "libqt6widgets6", "libqt6dbus6", "libsdl2-2.0-0", "libavformat59",
                                "libxcb-screensaver0", "libass9", "fonts-dejavu-core"}) {
        EXPECT_THAT(depends, testing::HasSubstr(library));
    }
    ASSERT_EQ(Shell("dpkg-deb -c " + ShellQuoted(package), scratch.File("contents.txt")), 0);
    const std::string contents = ReadFileText(scratch.File("contents.txt"));
    for (const char* file : {"./usr/bin/lumora", "./usr/bin/lumora-render", "./usr/share/applications/" LUMORA_APP_ID ".desktop",
                             "./usr/share/man/man1/lumora.1.gz", "./usr/share/doc/lumora/copyright",
                             "./usr/share/doc/lumora/changelog.gz"}) {
        EXPECT_THAT(contents, testing::HasSubstr(file));
    }
    // Unstripped programs, bare man pages, no copyright or change log: each an error once.
    EXPECT_EQ(Shell("lintian --fail-on error " + ShellQuoted(package), scratch.File("lintian.txt")), 0)
        << ReadFileText(scratch.File("lintian.txt"));
    EXPECT_THAT(ReadFileText(scratch.File("lintian.txt")), testing::Not(testing::HasSubstr("E: ")));
}

// The change log's latest entry is this version, as the package's is.
TEST_F(Install, TheChangeLogStartsWithThisVersion) {
    ASSERT_EQ(Shell("zcat " + ShellQuoted(Installed("share/doc/lumora/changelog.gz")) + " | head -n 1", scratch.File("top.txt")), 0);
    EXPECT_THAT(ReadFileText(scratch.File("top.txt")), testing::StartsWith("lumora (" LUMORA_VERSION ") "));
}

// The order a user follows: install (here into a prefix of the user's own, as ~/.local),
// make the package, uninstall by the install's list. The package's staging install once
// rewrote that list with its own /usr paths, so the uninstall deleted files of the installed
// package and left this installation in place.
TEST_F(Install, UninstallingAfterPackagingRemovesWhatTheInstallPutInPlace) {
    const std::string prefix = scratch.File("local");
    ASSERT_EQ(Shell(ShellQuoted(CMAKE_COMMAND) + " --install " + ShellQuoted(LUMORA_BUILD_DIR) + " --prefix " + ShellQuoted(prefix),
                    scratch.File("install.log")),
              0)
        << ReadFileText(scratch.File("install.log"));
    ASSERT_EQ(Shell("cpack -G DEB --config " + ShellQuoted(std::string(LUMORA_BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                        ShellQuoted(scratch.File("packages")),
                    scratch.File("cpack.log")),
              0)
        << ReadFileText(scratch.File("cpack.log"));
    const std::string manifest = std::string(LUMORA_BUILD_DIR) + "/install_manifest.txt";
    std::istringstream lines(ReadFileText(manifest));
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);) listed.push_back(line);
    ASSERT_GE(listed.size(), 10u);
    // Nothing outside the scratch directory is ever handed to rm.
    for (const std::string& path : listed) ASSERT_EQ(path.rfind(prefix + "/", 0), 0u) << path;
    ASSERT_EQ(Shell("xargs rm -f < " + ShellQuoted(manifest), scratch.File("uninstall.log")), 0)
        << ReadFileText(scratch.File("uninstall.log"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix)) {
        EXPECT_FALSE(entry.is_regular_file()) << entry.path() << " is left";
    }
}
