/*
 * Formats the measured figures into the overlay's text: the sound lines, the volume line, then the
 * video line when there is a picture. Each part appends to the same text, and only the end of
 * BuildStatisticsText adds the terminator, so a part must not add one of its own.
 */
#include "app/statistics_text.h"

#include <cmath>
#include <cstdio>

#include "app/note_texts.h"

namespace {

// ASCII as it is, but a true minus sign for '-'.
void AppendAscii(const char* ascii, WideText* text) {
    for (; *ascii != 0; ++ascii) text->Append(*ascii == '-' ? u'\u2212' : static_cast<WCHAR>(*ascii));
}

void AppendFigure(std::optional<double> value, const char* format, WideText* text) {
    // A missing value and NaN are handled before the formatting, as are the infinities below,
    // because printf would write them as words. An ordinary value such as 12.04 with %+.1f becomes
    // +12.0.
    if (!value || std::isnan(*value)) {
        text->Append(u'\u2014');
        return;
    }
    if (std::isinf(*value)) {
        AppendAscii(*value < 0.0 ? "-" : "+", text);
        text->Append(u'\u221E');
        return;
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, format, *value);
    AppendAscii(digits, text);
}

void AppendSound(const PlaybackFigures& figures, WideText* text) {
    if (!figures.hasSound) {
        AppendAscii("No sound\n", text);
        return;
    }
    AppendAscii("Gain ", text);
    AppendFigure(figures.gainDecibels, "%+.1f", text);
    AppendAscii(" dB\nLoudness ", text);
    AppendFigure(figures.inputLoudness, "%.1f", text);
    AppendAscii(" LUFS in, ", text);
    AppendFigure(figures.outputLoudness, "%.1f", text);
    AppendAscii(" LUFS out (3 s)\nPeak ", text);
    AppendFigure(figures.outputPeakDecibels, "%.1f", text);
    AppendAscii(" dBFS out (1 s)\n", text);
}

void AppendVideo(const PlaybackFigures& figures, WideText* text) {
    char line[96];
    // The line break comes first because nothing is appended after the volume text to end its
    // line.
    std::snprintf(line, sizeof line, "\nVideo %d", figures.videoWidth);
    AppendAscii(line, text);
    text->Append(u'\u00D7');
    std::snprintf(line, sizeof line, "%d, ", figures.videoHeight);
    AppendAscii(line, text);
    // A rate of 0 means the stream states none, so the figure is left out instead of shown as 0.00
    // fps.
    if (figures.framesPerSecond > 0.0) {
        std::snprintf(line, sizeof line, "%.2f fps, ", figures.framesPerSecond);
        AppendAscii(line, text);
    }
    std::snprintf(line, sizeof line, "%d dropped", figures.framesDropped);
    AppendAscii(line, text);
}

}  // namespace

void BuildStatisticsText(const PlaybackFigures& figures, WideText* text) {
    text->Clear();
    AppendSound(figures, text);
    // The volume's line is its note's text, without that text's terminator.
    WideText volume;
    BuildVolumeNote(figures.volume, figures.muted, &volume);
    text->Append(volume.Data(), volume.Count() - 1);
    if (figures.hasVideo) AppendVideo(figures, text);
    text->Append(0);
}
