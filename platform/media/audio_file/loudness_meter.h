// The sample peak, the true peak (four times oversampled) and the loudness (ITU-R BS.1770:
// K-weighting, 400 ms blocks every 100 ms; integrated with the absolute gate at -70 LUFS and
// the relative gate 10 LU below, and short-term over the last 3 s) of interleaved sound. The
// weighting's shelf (1.7 kHz) needs a rate above 3.4 kHz: below, the peaks are measured, the
// loudness is not. One thread at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "platform/media/audio_file/detail/true_peak_detector.h"
#include "platform/media/formats/pcm_format.h"

class LoudnessMeter {
public:
    // For sound in `format` (packed u8, s16, s32, flt or dbl); the speakers weigh as the
    // standard says: surround channels 1.41, the low-frequency channel not at all.
    explicit LoudnessMeter(const PcmFormat& format);

    // Whole frames only.
    void Add(const uint8_t* data, int frames);

    // The largest sample magnitude so far, 1.0 at full scale.
    double Peak() const { return std::max(peak, quarterPeak); }
    // The largest magnitude so far of the sound between the samples too, as a decoder
    // reconstructs it (silence taken to follow the last frame).
    double TruePeak() const;
    // Integrated loudness in LUFS; none when no block passes the absolute gate, or at a rate
    // the weighting does not take.
    std::optional<double> IntegratedLoudness() const;
    // The loudness of the last 3 s (30 tenths of a second), ungated, in LUFS (-infinity for
    // silence); none before 3 s have been measured, or at a rate the weighting does not take.
    std::optional<double> ShortTermLoudness() const;
    // The largest sample magnitude of the last second (its ten tenths and the tenth under
    // way), 1.0 at full scale.
    double RecentPeak() const;

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
    };
    struct ChannelState {
        double weight = 1.0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // shelf
        double u1 = 0, u2 = 0, v1 = 0, v2 = 0;  // high-pass
    };

    template <class Sample>
    void AddSamples(const uint8_t* data, int frames);
    double Weighted(ChannelState& channel, double x) const;
    void EndSubBlock();

    AVSampleFormat format;
    int sampleRate;
    bool weighable;
    Biquad shelf{};
    Biquad highPass{};
    std::vector<ChannelState> channels;
    double peak = 0.0;
    TruePeakDetector truePeaks;
    float truePeak = 0.0f;
    std::vector<float> frameSamples;  // the current frame, for the true peak
    // Weighted energy of the current 100 ms quarter and of the last three.
    double quarterEnergy = 0.0;
    double quarters[3] = {};
    // The last 30 quarters' mean energies and the last 10 quarters' peaks, each ring indexed
    // by the quarter's number; the peak of the quarter under way.
    std::array<double, 30> recentEnergies{};
    std::array<double, 10> recentPeaks{};
    double quarterPeak = 0.0;
    int64_t quarterCount = 0;     // quarters finished
    int64_t quarterFrames = 0;    // frames in the current quarter
    int64_t framesSeen = 0;
    // Mean energy of every finished 400 ms block.
    std::vector<double> blocks;
};
