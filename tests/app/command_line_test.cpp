/*
 * Checks how SplitCommandLine cuts a UTF-16 command line into the entries of an ArgList. Each
 * table row pairs a line with the arguments expected from it, and the test compares count, text
 * and terminator of every entry. Null input and a line of 300 arguments are tested separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

struct Line {
    std::string name;
    std::u16string commandLine;
    // Each entry without its terminating 0.
    std::vector<std::u16string> arguments;
};

void PrintTo(const Line& c, std::ostream* out) { *out << c.name; }

class CommandLine : public ::testing::TestWithParam<Line> {};

TEST_P(CommandLine, SplitsIntoTerminatedEntries) {
    const Line& c = GetParam();
    ArgList list;
    SplitCommandLine(c.commandLine.c_str(), &list);
    // Stops the test on a wrong count, since the loop below indexes the expected arguments by the
    // list's own count and could run past their end.
    ASSERT_EQ(list.Count(), static_cast<int32_t>(c.arguments.size()));
    for (int32_t i = 0; i < list.Count(); ++i) {
        const std::u16string& expected = c.arguments[static_cast<size_t>(i)];
        // The terminator is stored and counted.
        ASSERT_EQ(list[i].Count(), static_cast<int32_t>(expected.size()) + 1) << "entry " << i;
        EXPECT_EQ(std::u16string(list[i].Data(), expected.size()), expected) << "entry " << i;
        EXPECT_EQ(list[i].Data()[expected.size()], 0) << "entry " << i;
    }
}

// Spaces alone separate arguments, and a quote opens a quoted one only where an argument starts;
// inside an unquoted one it is an ordinary character. The closing quote ends the entry by itself,
// so "a b"cd makes two entries. A quoted part without a closing quote runs to the end of the line,
// and an empty one makes no entry. Backslashes escape nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        Line{"Empty", u"", {}}, Line{"OnlySpaces", u"   ", {}},
        Line{"ProgramOnly", u"lumora", {u"lumora"}}, Line{"ProgramAndSpaces", u"lumora   ", {u"lumora"}},
        Line{"ProgramAndEmptyQuotes", u"lumora \"\"", {u"lumora"}},
        Line{"TwoLettersCountThree", u"ab", {u"ab"}},
        Line{"QuotedPathWithSpaces", u"\"/usr/bin/lumora\" \"/home/me/My Music/a b.ogg\"",
             {u"/usr/bin/lumora", u"/home/me/My Music/a b.ogg"}},
        Line{"LettersRightAfterAClosingQuote", u"\"a b\"cd", {u"a b", u"cd"}},
        Line{"QuoteRightAfterAClosingQuote", u"\"a\"\"b\"", {u"a", u"b"}},
        Line{"QuoteInsideAnUnquotedArgument", u"ab\"c d\"e", {u"ab\"c", u"d\"e"}},
        Line{"RunsOfSpacesMakeNoEmptyEntries", u"  a    b  ", {u"a", u"b"}},
        Line{"TabDoesNotSplit", u"a\tb c", {u"a\tb", u"c"}},
        Line{"UnclosedQuoteTakesTheRest", u"lumora \"my file  \"x", {u"lumora", u"my file  ", u"x"}},
        Line{"UnclosedQuoteAtTheEnd", u"lumora \"a b", {u"lumora", u"a b"}},
        Line{"LoneQuoteMakesNoEntry", u"lumora \"", {u"lumora"}},
        Line{"BackslashesAreOrdinary", u"a\\\" b\\", {u"a\\\"", u"b\\"}},
        Line{"OptionsBeforeThePath", u"lumora -m -t Caption x.mp4", {u"lumora", u"-m", u"-t", u"Caption", u"x.mp4"}},
        Line{"NonAsciiUnits", u"\u00e9t\u00e9 \U0001F3B5.mp3", {u"\u00e9t\u00e9", u"\U0001F3B5.mp3"}}),
    [](const ::testing::TestParamInfo<Line>& info) { return info.param.name; });

TEST(CommandLineNull, GivesNoEntries) {
    ArgList list;
    SplitCommandLine(nullptr, &list);
    EXPECT_EQ(list.Count(), 0);
}

// The list grows many times on the way to 300 entries, so the last assertions also cover text
// stored after repeated growth.
TEST(CommandLineLong, KeepsEveryArgument) {
    std::u16string line;
    for (int i = 0; i < 300; ++i) line += u"arg" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u" ";
    ArgList list;
    SplitCommandLine(line.c_str(), &list);
    ASSERT_EQ(list.Count(), 300);
    EXPECT_EQ(list.Capacity(), 512);
    // Built without a length, so it relies on the stored terminator. Index 299 gives 299 % 26 =
    // 13, the letter N.
    EXPECT_EQ(std::u16string(list[299].Data()), u"argN");
}

}  // namespace
