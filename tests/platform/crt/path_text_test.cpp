/*
 * Checks the lossless mapping between path bytes and UTF-16. Valid UTF-8 becomes ordinary text,
 * and a byte outside any valid sequence becomes the lone surrogate 0xDC00 plus its value, so 0x80
 * gives 0xDC80. The table fixes both directions for chosen inputs, and two loops check the round
 * trip more widely. The remaining tests cover surrogates that stand for no byte, the carried
 * quote, and the tag conversion, which does not keep invalid bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/crt/path_text.h"

namespace {

struct Conversion {
    const char* name;
    std::string bytes;
    std::u16string wide;
};

void PrintTo(const Conversion& item, std::ostream* out) { *out << item.name; }

class PathTextConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(PathTextConversion, MapsBytesToWideTextAndBack) {
    const Conversion& conversion = GetParam();
    EXPECT_EQ(WideFromPathBytes(conversion.bytes), conversion.wide);
    EXPECT_EQ(PathBytesFromWide(conversion.wide), conversion.bytes);
}

// C0 AF is an overlong slash and must not decode to one, so both bytes are escaped. In
// BrokenThenValid, E2 82 lacks its third byte, and C3 must start a new character instead of being
// swallowed with them.
INSTANTIATE_TEST_SUITE_P(Table, PathTextConversion,
                         ::testing::Values(Conversion{"Empty", "", u""},
                                           Conversion{"Ascii", "/tmp/clip 1.wav", u"/tmp/clip 1.wav"},
                                           Conversion{"TwoByte", "caf\xC3\xA9", u"caf\u00E9"},
                                           Conversion{"ThreeByte", "\xEF\xBC\x9E", u"\uFF1E"},
                                           Conversion{"FourBytePair", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
                                           Conversion{"LoneContinuation", "a\x80z", u"a\xDC80z"},
                                           Conversion{"Latin1Byte", "\xE9t\xE9", u"\xDCE9t\xDCE9"},
                                           Conversion{"OverlongSlash", "\xC0\xAF", u"\xDCC0\xDCAF"},
                                           Conversion{"EncodedSurrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                                           Conversion{"AboveUnicode", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
                                           Conversion{"TruncatedAtEnd", "ok\xE2\x82", u"ok\xDCE2\xDC82"},
                                           Conversion{"BrokenThenValid",
                                                      "\xE2\x82"
                                                      "\xC3\xA9",
                                                      u"\xDCE2\xDC82\u00E9"},
                                           Conversion{"EscapeAfterPair", "\xF0\x9F\x8E\xB5\x80", u"\U0001F3B5\xDC80"}),
                         [](const ::testing::TestParamInfo<Conversion>& info) { return info.param.name; });

TEST(PathText, EverySingleByteRoundTrips) {
    // Zero is left out because a path cannot contain it. From 128 up, a single byte is not valid
    // UTF-8, so those values test the escape.
    for (int value = 1; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        EXPECT_EQ(PathBytesFromWide(WideFromPathBytes(byte)), byte) << value;
    }
}

TEST(PathText, RandomByteStringsRoundTrip) {
    std::mt19937 generator(20240607);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(static_cast<size_t>(length(generator)), '\0');
        for (char& c : bytes) c = static_cast<char>(byte(generator));
        ASSERT_EQ(PathBytesFromWide(WideFromPathBytes(bytes)), bytes);
    }
}

TEST(PathText, SurrogatesNoByteMapsToBecomeReplacementCharacter) {
    // The literal is split because the b would otherwise be read as one more hex digit.
    EXPECT_EQ(PathBytesFromWide(u"a\xD800"
                                u"b"),
              "a\xEF\xBF\xBD"
              "b");
    // This lies just below the escapes, which start at 0xDC80 because ASCII bytes need none.
    EXPECT_EQ(PathBytesFromWide(u"\xDC7F"), "\xEF\xBF\xBD");
}

// The command line carries a quote that would end a quoted argument as kCarriedQuote.
TEST(PathText, CarriedQuoteBecomesTheQuoteAndItsOwnBytesStayBytes) {
    EXPECT_EQ(PathBytesFromWide(std::u16string(u"a ") + kCarriedQuote + u"b"), "a \"b");
    // These bytes follow the three-byte pattern of 0xDC22, which UTF-8 forbids, so each gets its
    // own escape and they do not come back as a quote.
    const std::string ownBytes = "\xED\xB0\xA2";
    EXPECT_EQ(WideFromPathBytes(ownBytes), u"\xDCED\xDCB0\xDCA2");
    EXPECT_EQ(PathBytesFromWide(WideFromPathBytes(ownBytes)), ownBytes);
}

}  // namespace

TEST(WideFromUtf8, InvalidTagBytesBecomeReplacementCharacters) {
    EXPECT_EQ(WideFromUtf8("Caf\xc3\xa9 \xff!"), u"Caf\u00e9 \ufffd!");
    EXPECT_EQ(WideFromUtf8("\xc0\xaf"), u"\ufffd\ufffd") << "an overlong form is not valid";
    EXPECT_EQ(WideFromUtf8("\xf0\x9f\x8e\xb5"), u"\U0001F3B5");
    EXPECT_EQ(WideFromUtf8("\xe2\x88"), u"\ufffd\ufffd") << "a truncated sequence";
}
