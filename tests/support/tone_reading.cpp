/*
 * Checks 16-bit PCM from a device for a clean change between two tones. ReadToneSwitch decodes the
 * first channel, finds the first and last sounding frames, cuts the span between them into 10 ms
 * windows and lets FitTone rate each against both tones. WithoutPauses works on raw bytes and can
 * run first, so that long pauses do not shift the phase of what follows.
 */
#include "tests/support/tone_reading.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>

namespace {

// A window's fit to a tone: how much of the window's energy the tone at the expected phase
// holds (1 for the tone alone), and how far its phase is off, in frames.
struct Fit {
    double share = 0.0;
    double phaseFrames = 0.0;
};

// Correlates the window with a complex wave whose phase is 0 at origin. The magnitude of the sum
// ignores a constant phase offset, so a shifted tone keeps its share and shows only in
// phaseFrames.
Fit FitTone(const std::vector<double>& samples, int64_t start, int64_t length, int64_t origin, int rate, double frequency) {
    std::complex<double> sum = 0.0;
    double energy = 0.0;
    for (int64_t n = start; n < start + length; ++n) {
        const double phase = 2.0 * M_PI * frequency * static_cast<double>(n - origin) / rate;
        sum += samples[static_cast<size_t>(n)] * std::polar(1.0, -phase);
        energy += samples[static_cast<size_t>(n)] * samples[static_cast<size_t>(n)];
    }
    Fit fit;
    // A window of zeros keeps a share of 0 and avoids the division below.
    if (energy <= 0.0) return fit;
    // A cosine of amplitude A over N frames gives a squared sum of about A²N²/4 and an energy of
    // about A²N/2, so the ratio comes to 1.
    fit.share = std::norm(sum) / (energy * static_cast<double>(length) / 2.0);
    // The angle wraps at half a period: 440 Hz at 48000 Hz repeats every 109 frames, so errors
    // beyond about 54 frames alias.
    fit.phaseFrames = std::arg(sum) * rate / (2.0 * M_PI * frequency);
    return fit;
}

}  // namespace

ToneSwitchReading ReadToneSwitch(const std::vector<uint8_t>& capture, int channels, int rate, double firstTone,
                                 double secondTone) {
    // Below this a sample is the device's silence, or a tone's sample next to a zero crossing.
    constexpr int kSounding = 64;
    constexpr double kToneShare = 0.97;
    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    std::vector<double> samples(capture.size() / frameBytes);
    int64_t last = -1;
    ToneSwitchReading reading;
    for (size_t i = 0; i < samples.size(); ++i) {
        int16_t value = 0;
        std::memcpy(&value, capture.data() + i * frameBytes, sizeof value);
        samples[i] = value;
        if (std::abs(value) < kSounding) continue;
        if (reading.firstFrame < 0) reading.firstFrame = static_cast<int64_t>(i);
        last = static_cast<int64_t>(i);
    }
    if (reading.firstFrame < 0) return reading;
    const int64_t window = rate / 100;
    // A last window that would reach past the final sounding frame is not counted.
    for (int64_t start = reading.firstFrame; start + window <= last; start += window) {
        const Fit before = FitTone(samples, start, window, reading.firstFrame, rate, firstTone);
        const Fit after = FitTone(samples, start, window, reading.firstFrame, rate, secondTone);
        const Fit& best = after.share > before.share ? after : before;
        if (best.share < kToneShare) {
            ++reading.otherWindows;
            continue;
        }
        reading.worstPhaseFrames = std::max(reading.worstPhaseFrames, std::abs(best.phaseFrames));
        if (&best == &before) {
            ++reading.beforeWindows;
        } else {
            if (reading.switchFrame < 0) reading.switchFrame = start;
            ++reading.afterWindows;
        }
    }
    return reading;
}

std::vector<uint8_t> WithoutPauses(const std::vector<uint8_t>& capture, int channels) {
    constexpr size_t kShortestPause = 64;
    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    std::vector<uint8_t> kept;
    size_t runStart = 0;
    size_t run = 0;
    const auto endRun = [&] {
        // A run of 63 zero frames is put back, one of 64 is dropped. runStart is a byte offset
        // while run counts frames.
        if (run < kShortestPause) kept.insert(kept.end(), capture.begin() + runStart, capture.begin() + runStart + run * frameBytes);
        run = 0;
    };
    for (size_t at = 0; at + frameBytes <= capture.size(); at += frameBytes) {
        const bool zero = std::all_of(capture.begin() + at, capture.begin() + at + frameBytes, [](uint8_t b) { return b == 0; });
        if (zero) {
            if (run++ == 0) runStart = at;
            continue;
        }
        endRun();
        kept.insert(kept.end(), capture.begin() + at, capture.begin() + at + frameBytes);
    }
    // The capture may end in zeros, with no sounding frame after them to close the run.
    endRun();
    return kept;
}
