// Keeps interleaved float sound at or below -2 dBTP, for the lossy encoders: their decoded
// waveform overshoots what they were given. On the amplifier's loud, dense output (about
// -2 LUFS) Vorbis, Opus and MP3 decoded up to 1 dB above -1 dBTP, the usual ceiling for lossy
// delivery; 2 dB keep them, and AAC, below full scale. The true peak is found four times
// oversampled (TruePeakDetector); the gain falls ahead of a peak over the look-ahead, in a
// straight ramp, so that the peak itself comes out at the ceiling, and comes back smoothly,
// with the release's time constant. Sound whose true peak stays at or below the ceiling
// passes unchanged, only delayed. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/audio_file/detail/true_peak_detector.h"

class TruePeakLimiter {
public:
    // -2 dBTP, as a magnitude (1.0 at full scale).
    static constexpr double kCeiling = 0.79432823472428150;
    static constexpr double kLookAheadSeconds = 0.002;
    static constexpr double kReleaseSeconds = 0.05;

    // For `channels` interleaved channels at `sampleRate` frames a second.
    TruePeakLimiter(int channels, int sampleRate);

    // Limits `frames` frames in place: each frame that comes out is the one that went in
    // Latency() frames earlier (silence before the first), at the gain its true peak allows.
    void Process(float* samples, int frames);

    // The delay of Process, in frames: the look-ahead and the detector's own.
    int Latency() const { return lookAhead + TruePeakDetector::kDelay; }

private:
    size_t Slot(int index) const;
    double RequiredGain(float peak);
    double LowestAhead(double required);
    double Smoothed(double lowest);
    void Delay(float* frame, double gain);

    TruePeakDetector detector;
    int channels;
    int lookAhead;
    int span;  // lookAhead + 1: the frames the hold and the ramp cover
    double release;
    // The required gains of the last `span` frames that no later one undercuts, oldest
    // first, and their frame numbers: the lowest of the span is the first.
    std::vector<double> lowestGains;
    std::vector<int64_t> lowestFrames;
    int lowestFirst = 0;
    int lowestCount = 0;
    int64_t frameNumber = 0;
    // The held gain, released toward 1, and its last `span` values, averaged into the ramp.
    double held = 1.0;
    std::vector<double> heldGains;
    int heldAt = 0;
    double heldSum;
    // The frames on their way through, Latency() of them.
    std::vector<float> delayed;
    int delayedAt = 0;
};
