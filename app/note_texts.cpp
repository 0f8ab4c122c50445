/*
 * Builds each note by appending pieces to the caller's buffer, with one digit writer behind the
 * clocks, decibels and track numbers alike. The pieces carry no terminator; each builder adds the
 * single 0 at the end.
 */
#include "app/note_texts.h"

#include <cstdint>
#include <cstdlib>

namespace {

// As the clock texts: beyond this a double no longer holds whole seconds apart.
constexpr double kLargestSeconds = 1e15;
// The platform's volume for silence, in hundredths of a decibel.
constexpr LONG kSilentVolume = -10000;

// The first test is negated so that NaN, which fails every comparison, also gives 0. What reaches
// the cast therefore fits the integer.
int64_t WholeSeconds(double seconds) {
    if (!(seconds >= 0.0) || seconds >= kLargestSeconds) return 0;
    return static_cast<int64_t>(seconds);
}

// Digits come out lowest first and are appended in reverse, padded with zeros: 7 with a minimum of
// 2 gives "07". The value must not be negative, and 20 places hold the 19 digits of the largest
// int64_t.
void AppendDigits(int64_t value, int minimumDigits, WideText* text) {
    WCHAR digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<WCHAR>(u'0' + value % 10);
        value /= 10;
    } while (value > 0 || count < minimumDigits);
    while (count > 0) text->Append(digits[--count]);
}

// 3725.9 is cut to 3725 and gives 1, 62 % 60 = 2 and 5, so "01:02:05". The hours do not wrap at
// 24.
void AppendClock(double seconds, WideText* text) {
    const int64_t whole = WholeSeconds(seconds);
    AppendDigits(whole / 3600, 2, text);
    text->Append(u':');
    AppendDigits(whole / 60 % 60, 2, text);
    text->Append(u':');
    AppendDigits(whole % 60, 2, text);
}

void AppendUnits(const char16_t* units, WideText* text) {
    for (; *units != 0; ++units) text->Append(*units);
}

}  // namespace

void BuildVolumeNote(LONG volume, bool muted, WideText* text) {
    text->Clear();
    AppendUnits(muted ? u"Muted, volume " : u"Volume ", text);
    if (volume <= kSilentVolume) {
        AppendUnits(u"silent", text);
    } else {
        // The sign is written apart because AppendDigits takes no negative value: -600 gives the
        // minus and then 600 / 100 = 6.
        if (volume < 0) text->Append(u'−');
        AppendDigits(std::abs(static_cast<int64_t>(volume)) / 100, 1, text);
        AppendUnits(u" dB", text);
    }
    text->Append(0);
}

void BuildSeekNote(double position, double duration, WideText* text) {
    text->Clear();
    AppendClock(position, text);
    text->Append(u" / ", 3);
    AppendClock(duration, text);
    text->Append(0);
}

void BuildTrackNote(const WCHAR* kind, int32_t track, int32_t count, const WCHAR* language, const WCHAR* title,
                    WideText* text) {
    text->Clear();
    AppendUnits(kind, text);
    text->Append(u' ');
    AppendDigits(track + 1, 1, text);
    text->Append(u" of ", 4);
    AppendDigits(count, 1, text);
    // Track 1 of 3 with the language "English" and the title "Commentary" ends in "2 of 3:
    // English, Commentary". With only one of them the comma goes, with neither the colon too.
    const bool named = language[0] != 0;
    const bool titled = title[0] != 0;
    if (named || titled) text->Append(u": ", 2);
    AppendUnits(language, text);
    if (named && titled) text->Append(u", ", 2);
    AppendUnits(title, text);
    text->Append(0);
}
