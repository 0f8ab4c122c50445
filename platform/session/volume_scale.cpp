#include "platform/session/volume_scale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr LONG kSilence = -10000;

}  // namespace

double AmplitudeOfVolume(LONG volume) {
    if (volume <= kSilence) return 0.0;
    return std::pow(10.0, std::min<LONG>(volume, 0) / 2000.0);
}

// An amplitude too small for the platform's range is its quietest level, never its silence.
bool VolumeOfAmplitude(double amplitude, LONG* volume) {
    if (std::isnan(amplitude)) return false;
    if (amplitude <= 0.0) {
        *volume = kSilence;
        return true;
    }
    const double level = std::round(2000.0 * std::log10(std::min(amplitude, 1.0)));
    *volume = static_cast<LONG>(std::max(level, static_cast<double>(kSilence + 1)));
    return true;
}
