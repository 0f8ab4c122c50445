#include "platform/media/audio_file/detail/true_peak_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

// Why the peaks stay at the ceiling: the gain that frame f's true peak allows is r(f). The
// lowest r over the last `span` frames is held, so each held value from frame f on to
// f + lookAhead is at most r(f), and so is their average, the gain frame f gets when it comes
// out lookAhead frames later. The release only ever raises the held value toward 1 where it is
// below what the hold asks for.

TruePeakLimiter::TruePeakLimiter(int channels, int sampleRate)
    : detector(channels), channels(channels),
      lookAhead(std::max(1, static_cast<int>(std::lround(kLookAheadSeconds * sampleRate)))), span(lookAhead + 1),
      release(1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate))), lowestGains(static_cast<size_t>(span)),
      lowestFrames(static_cast<size_t>(span)), heldGains(static_cast<size_t>(span), 1.0), heldSum(span),
      delayed(static_cast<size_t>(Latency()) * static_cast<size_t>(channels), 0.0f) {}

void TruePeakLimiter::Process(float* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
        float* const at = samples + static_cast<ptrdiff_t>(i) * channels;
        const double required = RequiredGain(detector.Next(at));
        Delay(at, Smoothed(LowestAhead(required)));
        ++frameNumber;
    }
}

// The gain that brings the true peak the detector reports down to the ceiling; 1 where it is
// not above it.
double TruePeakLimiter::RequiredGain(float peak) { return peak > kCeiling ? kCeiling / peak : 1.0; }

// A place in the rings of `span` entries, for an index below twice that.
size_t TruePeakLimiter::Slot(int index) const { return static_cast<size_t>(index < span ? index : index - span); }

// The lowest required gain of the last `span` frames: the gains that a later, lower one
// undercuts are dropped as it comes, so the first one kept is the lowest.
double TruePeakLimiter::LowestAhead(double required) {
    while (lowestCount > 0 && lowestGains[Slot(lowestFirst + lowestCount - 1)] >= required) --lowestCount;
    const size_t last = Slot(lowestFirst + lowestCount);
    lowestGains[last] = required;
    lowestFrames[last] = frameNumber;
    ++lowestCount;
    if (lowestFrames[Slot(lowestFirst)] <= frameNumber - span) {
        lowestFirst = static_cast<int>(Slot(lowestFirst + 1));
        --lowestCount;
    }
    return lowestGains[Slot(lowestFirst)];
}

// The held gain, released toward 1 where the hold allows, averaged over the last `span`
// frames: a straight ramp down into each peak, a smooth return after it.
double TruePeakLimiter::Smoothed(double lowest) {
    held = std::min(lowest, held + (1.0 - held) * release);
    heldSum += held - heldGains[static_cast<size_t>(heldAt)];
    heldGains[static_cast<size_t>(heldAt)] = held;
    heldAt = heldAt + 1 == span ? 0 : heldAt + 1;
    // Once a round, the sum is formed afresh, so that its roundings do not pile up.
    if (heldAt == 0) heldSum = std::accumulate(heldGains.begin(), heldGains.end(), 0.0);
    return heldSum / span;
}

// Puts the frame into the delay and gives back, in its place, the one Latency() frames
// older at `gain`.
void TruePeakLimiter::Delay(float* frame, double gain) {
    float* const oldest = delayed.data() + static_cast<ptrdiff_t>(delayedAt) * channels;
    for (int c = 0; c < channels; ++c) {
        const float incoming = frame[c];
        frame[c] = static_cast<float>(oldest[c] * gain);
        oldest[c] = incoming;
    }
    delayedAt = delayedAt + 1 == Latency() ? 0 : delayedAt + 1;
}
