/*
 * Checks how a list of byte-string arguments becomes one UTF-16 command line and how that line is
 * read back. A table pins the exact line for given argument lists, and a round trip sends a built
 * line through a local splitter and turns the pieces back into bytes. A further test stores an
 * argv and reads it through the line, tail and program-name getters. That storage belongs to the
 * process, so a later store replaces the earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt/path_text.h"
#include "platform/win32/process/command_line.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/process/process_arguments.h"

namespace {

struct LineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::u16string line;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const LineCase& item, std::ostream* out) { *out << item.name; }

class CommandLineBuilding : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineBuilding, JoinsArgumentsWithSingleSpacesQuotingWhereNeeded) {
    EXPECT_EQ(BuildCommandLine(GetParam().arguments), GetParam().line);
}

// Wrapping is needed for an empty argument, a space or a leading quote, so a"b passes bare. Inside
// the wrapping a quote becomes \xDC22, because a plain one would end the quoted run. Bytes that
// are not UTF-8 become 0xDC00 plus the byte, as E9 does in \xDCE9. The QuoteAndSpace literal is
// split because the b would otherwise be read as another hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineBuilding,
    ::testing::Values(LineCase{"ProgramOnly", {"lumora"}, u"lumora"},
                      LineCase{"PlainPath", {"lumora", "/m/a.wav"}, u"lumora /m/a.wav"},
                      LineCase{"PathWithSpaces", {"lumora", "/m/my song.wav"}, u"lumora \"/m/my song.wav\""},
                      LineCase{"EmptyArgument", {"lumora", ""}, u"lumora \"\""},
                      LineCase{"LeadingQuote", {"lumora", "\"x"}, u"lumora \"\xDC22x\""},
                      LineCase{"QuoteAndSpace",
                               {"lumora", "a \"b\" c.wav"},
                               u"lumora \"a \xDC22"
                               u"b\xDC22 c.wav\""},
                      LineCase{"InnerQuoteKept", {"lumora", "a\"b"}, u"lumora a\"b"},
                      LineCase{"TabNotQuoted", {"lumora", "a\tb"}, u"lumora a\tb"},
                      LineCase{"Options",
                               {"/usr/bin/lumora", "-t", "Two words", "-m", "f.ogg"},
                               u"/usr/bin/lumora -t \"Two words\" -m f.ogg"},
                      LineCase{"NotUtf8", {"lumora", "\xE9t\xE9.wav"}, u"lumora \xDCE9t\xDCE9.wav"},
                      LineCase{"NoArguments", {}, u""}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// The player's own splitting rule: only spaces separate, a leading double quote opens an
// argument that runs to the next quote, an empty argument makes no entry.
std::vector<std::u16string> Split(const std::u16string& line) {
    std::vector<std::u16string> arguments;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == u' ') {
            ++i;
            continue;
        }
        std::u16string argument;
        if (line[i] == u'"') {
            // For "a b" c the closing quote is at 4, so the argument is the 3 characters from 1
            // and reading goes on at 5. Without a closing quote the argument runs to the end of
            // the line.
            const size_t close = line.find(u'"', i + 1);
            const size_t end = close == std::u16string::npos ? line.size() : close;
            argument = line.substr(i + 1, end - i - 1);
            i = close == std::u16string::npos ? end : close + 1;
        } else {
            // With no further space, find gives npos, the largest size_t, and min turns that into
            // the end of the line.
            const size_t end = std::min(line.find(u' ', i), line.size());
            argument = line.substr(i, end - i);
            i = end;
        }
        if (!argument.empty()) arguments.push_back(argument);
    }
    return arguments;
}

// Inside quotes a double quote travels as the carried quote, so only an empty argument is lost.
TEST(CommandLine, PlayersSplitterGetsBackEveryNonEmptyArgument) {
    // No entry may be empty, or the counts below would differ. The last one already holds the
    // three bytes that encode \xDC22 and must get them back, not a quote.
    const std::vector<std::string> arguments{
        "lumora",        "-s",          "-t",        "A caption",       "/media/x y/\xFF\xFE name.flac", "10:30.wav",
        "tab\there",     "quote\"inside", "back\\slash", "a \"b\" c.wav", "\"c.wav",                    "\"",
        "\"both ends\"", "\xED\xB0\xA2 \"carried\" \xED\xB0\xA2"};
    const std::vector<std::u16string> split = Split(BuildCommandLine(arguments));
    ASSERT_EQ(split.size(), arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(PathBytesFromWide(split[i]), arguments[i]) << i;
}

TEST(CommandLine, StoredArgumentsGiveTheLineAndTheTailAfterTheProgram) {
    std::string program = "/opt/my player/lumora";
    std::string path = "song.wav";
    char* argv[] = {program.data(), path.data(), nullptr};
    StoreProcessArguments(2, argv);
    EXPECT_EQ(std::u16string(GetCommandLineW()), u"\"/opt/my player/lumora\" song.wav");
    EXPECT_EQ(std::u16string(CommandLineTail()), u"song.wav");
    EXPECT_EQ(ProgramName(), program);
    char* alone[] = {program.data(), nullptr};
    // The tail must now be empty, not the song.wav of the first store.
    StoreProcessArguments(1, alone);
    EXPECT_EQ(std::u16string(CommandLineTail()), u"");
}

TEST(CommandLine, ModuleHandleIsTheProgramsOwnForNullOnly) {
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetModuleHandleW(u"other.dll"), nullptr);
}

}  // namespace
