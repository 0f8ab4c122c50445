#include "platform/media/audio_file/detail/true_peak_detector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace {

using Phases = float __attribute__((vector_size(16)));

constexpr double kPi = 3.14159265358979323846;
constexpr int kPhases = 4;
constexpr int kTaps = 12;
// The Kaiser window's reach and shape: every tap lies within 5.75 samples of its point.
constexpr double kReach = 6.5;
constexpr double kShape = 6.0;

double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

double WindowedSinc(double distance) {
    const double sinc = distance == 0.0 ? 1.0 : std::sin(kPi * distance) / (kPi * distance);
    const double ratio = distance / kReach;
    return sinc * BesselI0(kShape * std::sqrt(1.0 - ratio * ratio)) / BesselI0(kShape);
}

// For each of the window's samples, oldest first, its weight in each phase. Phase p is the
// point p / 4 of a sample after the sample kDelay frames before the newest, which phase 0
// gives as it is; each phase's weights add up to 1.
using Coefficients = std::array<Phases, kTaps>;

Coefficients Designed() {
    std::array<std::array<double, kTaps>, kPhases> weights{};
    for (int p = 0; p < kPhases; ++p) {
        double sum = 0.0;
        for (int j = 0; j < kTaps; ++j) {
            weights[p][j] = WindowedSinc(j - (kTaps - TruePeakDetector::kDelay - 1) - p / 4.0);
            sum += weights[p][j];
        }
        for (double& weight : weights[p]) weight /= sum;
    }
    Coefficients coefficients{};
    for (int j = 0; j < kTaps; ++j) {
        for (int p = 0; p < kPhases; ++p) coefficients[j][p] = static_cast<float>(weights[p][j]);
    }
    return coefficients;
}

const Coefficients& TheCoefficients() {
    static const Coefficients coefficients = Designed();
    return coefficients;
}

}  // namespace

TruePeakDetector::TruePeakDetector(int channels)
    : channels(channels), history(static_cast<size_t>(channels) * 2 * kTaps, 0.0f) {
    TheCoefficients();
}

float TruePeakDetector::Next(const float* frame) {
    const Coefficients& coefficients = TheCoefficients();
    float peak = 0.0f;
    for (int c = 0; c < channels; ++c) {
        float* const block = history.data() + static_cast<ptrdiff_t>(c) * 2 * kTaps;
        block[position] = frame[c];
        block[position + kTaps] = frame[c];
        const float* const window = block + position + 1;
        Phases sum = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int j = 0; j < kTaps; ++j) sum += coefficients[j] * window[j];
        for (int p = 0; p < kPhases; ++p) peak = std::max(peak, std::fabs(sum[p]));
    }
    position = position + 1 == kTaps ? 0 : position + 1;
    return peak;
}
