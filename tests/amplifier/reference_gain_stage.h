// An independent transcription of the gain stage's rules and of the sample conversions, for
// expected outputs in tests. Starts from the stage's initial state. The powers of an unclipped
// sample come from MPFR, correctly rounded, so the reference is the same on every machine.
#pragma once

#include <cmath>
#include <cstdint>

#include "tests/amplifier/mpfr_powers.h"

class ReferenceGainStage {
public:
    ReferenceGainStage(int32_t channels, int32_t rate) : channels(channels), rate(rate) {}

    // One sample through the stage, from the initial state on.
    double Amplify(double x) {
        const int32_t r = channels * rate;
        const int32_t n = r / 8 + 1;
        const double s = gain * x;
        const bool clipped = s < 0.0 ? s < -1.0 : s > 1.0;
        double y = s;
        if (clipped) {
            y = s < 0.0 ? -1.0 : 1.0;
            gain = std::pow(y / s, blend) * gain;
            blendVelocity = ((1.0 - blend) * 32.0) / (rate + 32.0) + blendVelocity;
        } else {
            const double t = s < 0.0 ? -s : s;
            const double p =
                ((((1.0 - MpfrPower(1.0 - t, 64)) * MpfrPower(0.5 - t, 3)) * (1.0 - blend)) * inverseLevel) * 0.03125;
            const double q = ((0.03125 - meanLevel) * blend) / inverseLevel;
            gain = (((p + q) * gain) / n) + gain;
            blendVelocity = blendVelocity - (((0.5 - meanLevel) * blend) / r);
        }
        const double u = y < 0.0 ? -y : y;
        const double a = (1.0 / inverseLevel) - u;
        const double b = ((a * inverseLevel) * 32.0) - inverseLevel;
        inverseLevel = (b / (static_cast<double>(r) * 32.0)) + inverseLevel;
        meanLevel = ((u - meanLevel) / r) + meanLevel;
        blend = blendVelocity + blend;
        if (blend < 0.0) {
            blend = 0.0;
        } else if (blend > 1.0) {
            blend = 1.0;
        }
        return y;
    }

    // A code of each sample layout, converted as the amplifier converts it.
    int16_t Amplify16(int16_t v) {
        const double x = v >= 0 ? v * (1.0 / 32767.0) : v * (1.0 / 32768.0);
        const double y = Amplify(x);
        return static_cast<int16_t>(std::trunc(y * (v >= 0 ? 32767.0 : 32768.0)));
    }

    uint8_t Amplify8(uint8_t b) {
        const double v = b - 128.0;
        const double y = Amplify(v >= 0 ? v * (1.0 / 127.0) : v * (1.0 / 128.0));
        return static_cast<uint8_t>(std::trunc(y * (v >= 0 ? 127.0 : 128.0) + 128.0));
    }

    int32_t Amplify32(int32_t v) {
        const double x = v >= 0 ? v * (1.0 / 2147483647.0) : v * (1.0 / 2147483648.0);
        const double y = Amplify(x);
        return static_cast<int32_t>(static_cast<int64_t>(std::trunc(y * (v >= 0 ? 2147483647.0 : 2147483648.0))));
    }

    float AmplifyFloat(float v) { return static_cast<float>(Amplify(v)); }
    double AmplifyDouble(double v) { return Amplify(v); }

private:
    const int32_t channels;
    const int32_t rate;
    double gain = 4.0;
    double meanLevel = 0.03125;
    double inverseLevel = 1.0;
    double blend = 1.0;
    double blendVelocity = 0.0;
};

