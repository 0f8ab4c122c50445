/*
 * Checks the texts shown for a seek, a volume change and a change of track, each against a table
 * of inputs and complete expected strings. One WideText serves a whole table, so a builder has to
 * replace what the buffer held: leftovers from the case before would fail the next comparison.
 * Shown stands between builder and comparison and takes off the terminator after checking it.
 */
#include "app/note_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The text without its terminator, after checking that the terminator is there and counted.
std::u16string Shown(const WideText& text) {
    EXPECT_GT(text.Count(), 0);
    EXPECT_EQ(text.Data()[text.Count() - 1], 0);
    return std::u16string(text.Data(), static_cast<size_t>(text.Count() - 1));
}

TEST(SeekNote, ShowsWhereTheSeekGoesAndTheDurationInWholeSeconds) {
    struct Case {
        double position;
        double duration;
        std::u16string note;
    };
    // 45296.789 is 12 × 3600 + 34 × 60 + 56 and a fraction that is dropped, hence 12:34:56. NaN,
    // infinities and a value as large as 1e15 come out as zero.
    const Case cases[] = {
        {83.0, 180.0, u"00:01:23 / 00:03:00"},
        {0.0, 0.0, u"00:00:00 / 00:00:00"},
        {59.999, 179.999, u"00:00:59 / 00:02:59"},  // cut, as the window's clock texts
        {3600.0, 45296.789, u"01:00:00 / 12:34:56"},
        {360000.0, 3599999.0, u"100:00:00 / 999:59:59"},  // more hours, more digits
        {-5.0, 10.0, u"00:00:00 / 00:00:10"},             // a step back past the start
        {kNaN, kInf, u"00:00:00 / 00:00:00"},
        {1e15, -kInf, u"00:00:00 / 00:00:00"},
    };
    WideText text;
    for (const Case& c : cases) {
        BuildSeekNote(c.position, c.duration, &text);
        EXPECT_EQ(Shown(text), c.note) << c.position << " / " << c.duration;
    }
}

TEST(VolumeNote, ShowsTheLevelInWholeDecibelsOrSilenceAndWhileMutedWhatUnmutingBrings) {
    struct Case {
        LONG volume;
        bool muted;
        std::u16string note;
    };
    const Case cases[] = {
        {0, false, u"Volume 0 dB"},
        {-600, false, u"Volume \u22126 dB"},
        {-6000, false, u"Volume \u221260 dB"},
        {-10000, false, u"Volume silent"},
        {-800, true, u"Muted, volume \u22128 dB"},
        {-10000, true, u"Muted, volume silent"},
    };
    WideText text;
    for (const Case& c : cases) {
        BuildVolumeNote(c.volume, c.muted, &text);
        EXPECT_EQ(Shown(text), c.note) << c.volume;
    }
}

TEST(TrackNote, CountsFromOneAndNamesWhatTheFileNames) {
    struct Case {
        int32_t track;
        int32_t count;
        const char16_t* language;
        const char16_t* title;
        std::u16string note;
    };
    // The track index counts from zero, so 1 of 3 reads "2 of 3". The colon goes when both names
    // are empty, the comma when either is.
    const Case cases[] = {
        {1, 3, u"ger", u"Kommentar", u"Audio 2 of 3: ger, Kommentar"},
        {0, 2, u"eng", u"", u"Audio 1 of 2: eng"},
        {0, 2, u"", u"Director", u"Audio 1 of 2: Director"},
        {11, 12, u"", u"", u"Audio 12 of 12"},
    };
    WideText text;
    for (const Case& c : cases) {
        BuildTrackNote(u"Audio", c.track, c.count, c.language, c.title, &text);
        EXPECT_EQ(Shown(text), c.note);
    }
}

}  // namespace
