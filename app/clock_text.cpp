// Each field is computed afresh from the value, multiplying by the double nearest to each
// reciprocal rather than dividing, and truncating toward zero in 64-bit integers.
#include "app/clock_text.h"

#include <cstdint>

namespace {

constexpr double kPerHour = 0.0002777777777777778;
constexpr double kPerMinute = 0.016666666666666666;
// Some 30 million years: no position means more, and every product stays far within 64 bits.
constexpr double kLargestShown = 1e15;

int64_t Truncate(double value) { return static_cast<int64_t>(value); }

void AppendDigit(int64_t digit, WideText* text) { text->Append(static_cast<WCHAR>(u'0' + digit)); }

// The whole number of hours in decimal with as many digits as it needs, then ":".
void AppendHours(double hours, WideText* text) {
    int32_t extraDigits = 0;
    for (double probe = hours * 0.1; probe >= 1.0; probe = probe * 0.1) ++extraDigits;
    double divisor = 1.0;
    for (int32_t i = 0; i < extraDigits; ++i) divisor = divisor * 10.0;
    for (int32_t i = 0; i <= extraDigits; ++i) {
        AppendDigit(Truncate(hours / divisor) % 10, text);
        divisor = divisor * 0.1;
    }
    text->Append(u':');
}

void BuildClockText(double value, bool withHundredths, WideText* text) {
    text->Clear();
    const double hours = value * kPerHour;
    if (hours >= 1.0) AppendHours(hours, text);
    const double minutes = value * kPerMinute;
    AppendDigit(Truncate(minutes * 0.1) % 6, text);
    AppendDigit(Truncate(minutes) % 10, text);
    text->Append(u':');
    AppendDigit(Truncate(value * 0.1) % 6, text);
    AppendDigit(Truncate(value) % 10, text);
    text->Append(u'.');
    AppendDigit(Truncate(value * 10.0) % 10, text);
    if (withHundredths) AppendDigit(Truncate(value * 100.0) % 10, text);
    text->Append(WCHAR{0});
}

// Anything the position interface should never report shows as zero; an infinite value
// would otherwise count hour digits forever.
double Shown(double seconds) { return seconds >= 0.0 && seconds < kLargestShown ? seconds : 0.0; }

}  // namespace

void BuildDurationText(double seconds, WideText* text) {
    // Adding half a hundredth before every field rounds the hundredths to nearest.
    BuildClockText(Shown(seconds) + 0.005, true, text);
}

void BuildPositionText(double seconds, WideText* text) { BuildClockText(Shown(seconds), false, text); }
