// Every expression keeps its grouping and rounds each intermediate to double: the stage's
// state is meant to be reproduced bit for bit, and the build forbids fused multiply-adds.
// The two powers of an unclipped sample are correctly rounded (rounded_powers.h), so the
// state is the same on every machine; only the clip's power of the blend is the C library's.
#include "amplifier/gain_stage.h"

#include <cmath>

#include "amplifier/gain_state_for_testing.h"
#include "amplifier/rounded_power_kernels.h"
#include "amplifier/rounded_powers.h"

namespace {

constexpr GainState kInitialState = {4.0, 0.03125, 1.0, 1.0, 0.0};

GainState state = kInitialState;

// base^blend; the blend is often exactly 0 or 1, where the power is exact.
LUMORA_INLINE double PowerOfBlend(double base, double blend) {
    if (blend == 0.0) return 1.0;
    if (blend == 1.0) return base;
    return std::pow(base, blend);
}

// A sample beyond full scale: the gain is cut by (1 / |s|)^blend, and each clip pushes the
// blend toward the mean-level rule. Returns the output, +-1.0.
LUMORA_INLINE double Clip(double s, int32_t samplesPerSecond) {
    const double limit = s < 0.0 ? -1.0 : 1.0;
    state.gain = PowerOfBlend(limit / s, state.blend) * state.gain;
    state.blendVelocity =
        ((1.0 - state.blend) * 32.0) / (static_cast<double>(samplesPerSecond) + 32.0) + state.blendVelocity;
    return limit;
}

// 1.0 - b^64.
template <class Powers>
LUMORA_INLINE double Rise(double b) {
    // 0.557^64 < 2^-54, and 1.0 - x rounds to 1.0 for every x up to 2^-54: the power cannot
    // change the result, and its evaluation is the longest step from one sample to the next.
    return b <= 0.557 ? 1.0 : 1.0 - Powers::Power64(b);
}

// A sample within full scale, of magnitude t: the per-sample rule pulls t toward 0.5, the
// mean-level rule pulls the running mean toward 1/32, spread over n samples.
template <class Powers>
LUMORA_INLINE void Follow(double t, double perSecond, double n) {
    const double p =
        (((Rise<Powers>(1.0 - t) * Powers::Cube(0.5 - t)) * (1.0 - state.blend)) * state.inverseLevel) * 0.03125;
    const double q = ((0.03125 - state.meanLevel) * state.blend) / state.inverseLevel;
    state.gain = (((p + q) * state.gain) / n) + state.gain;
    state.blendVelocity = state.blendVelocity - (((0.5 - state.meanLevel) * state.blend) / perSecond);
}

// The level estimates follow the output magnitude u with a time constant of one second.
LUMORA_INLINE void TrackLevels(double u, double perSecond) {
    const double a = (1.0 / state.inverseLevel) - u;
    const double b = ((a * state.inverseLevel) * 32.0) - state.inverseLevel;
    state.inverseLevel = (b / (perSecond * 32.0)) + state.inverseLevel;
    state.meanLevel = ((u - state.meanLevel) / perSecond) + state.meanLevel;
    state.blend = state.blendVelocity + state.blend;
    if (state.blend < 0.0) {
        state.blend = 0.0;
    } else if (state.blend > 1.0) {
        state.blend = 1.0;
    }
}

template <class Powers>
LUMORA_INLINE void Amplify(double& sample, int32_t channelCount, int32_t samplesPerSecond) {
    // A NaN carries no level: it plays as silence.
    const double x = std::isnan(sample) ? 0.0 : sample;
    const double s = state.gain * x;
    if (!std::isfinite(s)) {
        // An infinite input, or a product that overflows, says nothing about the level:
        // full scale in its direction, and the state stays as it was.
        sample = x < 0.0 ? -1.0 : 1.0;
        return;
    }
    // Vetted formats keep this product within 32 bits; the wide multiply keeps others defined.
    const int32_t interleavedRate = static_cast<int32_t>(int64_t{channelCount} * samplesPerSecond);
    const double perSecond = static_cast<double>(interleavedRate);
    double magnitude;
    if (s < 0.0 ? s < -1.0 : s > 1.0) {
        sample = Clip(s, samplesPerSecond);
        magnitude = 1.0;
    } else {
        magnitude = s < 0.0 ? -s : s;
        Follow<Powers>(magnitude, perSecond, static_cast<double>(interleavedRate / 8 + 1));
        sample = s;
    }
    TrackLevels(magnitude, perSecond);
}

// The powers left out, for the benchmark's floor of the stage's own arithmetic.
struct IdentityPowers {
    static LUMORA_INLINE double Power64(double b) { return b; }
    static LUMORA_INLINE double Cube(double c) { return c; }
};

using StageBody = void (*)(double& sample, int32_t channelCount, int32_t samplesPerSecond);

void AmplifyPortable(double& sample, int32_t channelCount, int32_t samplesPerSecond) {
    Amplify<power_kernels::PortablePowers>(sample, channelCount, samplesPerSecond);
}

void AmplifyIdentity(double& sample, int32_t channelCount, int32_t samplesPerSecond) {
    Amplify<IdentityPowers>(sample, channelCount, samplesPerSecond);
}

#if defined(LUMORA_FMA_BODY)
LUMORA_FMA_BODY void AmplifyFused(double& sample, int32_t channelCount, int32_t samplesPerSecond) {
    Amplify<power_kernels::FusedPowers>(sample, channelCount, samplesPerSecond);
}
#endif

StageBody ChooseBody(StagePowers powers) {
#if defined(LUMORA_FMA_BODY)
    if (powers != StagePowers::kPortable && powers != StagePowers::kIdentity && FmaPowerBodies() != nullptr) {
        return AmplifyFused;
    }
#endif
    return powers == StagePowers::kIdentity ? AmplifyIdentity : AmplifyPortable;
}

// Chosen on the first sample; only the streaming thread reads or writes it.
StageBody body = nullptr;

}  // namespace

void AmplifySample(double& sample, int32_t channelCount, int32_t samplesPerSecond) {
    if (body == nullptr) body = ChooseBody(StagePowers::kChosen);
    body(sample, channelCount, samplesPerSecond);
}

GainState ReadGainStateForTesting() { return state; }

void ResetGainStateForTesting() { state = kInitialState; }

void UseStagePowersForTesting(StagePowers powers) { body = ChooseBody(powers); }
