// The statistics overlay's lines, from what was measured. Empties `text` first (its storage
// stays) and ends with a 0 character that the count includes. GUI thread.
#pragma once

#include <optional>

#include "app/wide_text.h"

struct PlaybackFigures {
    bool hasSound = false;                  // the amplifier has a stream to measure
    std::optional<double> gainDecibels;     // the stage's gain; none before its first buffer
    std::optional<double> inputLoudness;    // short-term (3 s), LUFS: the file's sound ...
    std::optional<double> outputLoudness;   // ... and the amplifier's
    double outputPeakDecibels = 0.0;        // the amplifier's sample peak of the last second
    LONG volume = 0;                        // the volume step's, hundredths of a decibel
    bool muted = false;
    bool hasVideo = false;
    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    double framesPerSecond = 0.0;  // 0: the stream states none
    int32_t framesDropped = 0;
};

// "Gain +12.0 dB", "Loudness −31.2 LUFS in, −14.0 LUFS out (3 s)", "Peak −0.3 dBFS out (1 s)",
// the volume as its note says it, and "Video 1920×1080, 25.00 fps, 3 dropped", one a line
// ("No sound" in place of the first three without sound). A figure not yet measured shows as
// "—", silence as "−∞".
void BuildStatisticsText(const PlaybackFigures& figures, WideText* text);
