// Every expression keeps its grouping and rounds each intermediate to double: the stage's
// state is meant to be reproduced bit for bit, and the build forbids fused multiply-adds.
// The two powers of an unclipped sample are correctly rounded (rounded_powers.h), so the
// state is the same on every machine; only the clip's power of the blend is the C library's.
//
// A buffer runs through one loop for its layout and the powers' body, with the state held in
// locals from its first sample to its last: the state's only round trip through memory is
// once per buffer, not once per sample on the chain from one gain to the next.
#include "amplifier/gain_stage.h"

#include <array>
#include <cmath>
#include <cstring>

#include "amplifier/gain_state_for_testing.h"
#include "amplifier/rounded_power_kernels.h"
#include "amplifier/rounded_powers.h"

namespace {

using sample_layouts::Float32;
using sample_layouts::Float64;
using sample_layouts::Signed16;
using sample_layouts::Signed32;
using sample_layouts::Unsigned8;

constexpr GainState kInitialState = {4.0, 0.03125, 1.0, 1.0, 0.0};

GainState state = kInitialState;

// The stream's rates as the rules take them, formed once per buffer.
struct Rates {
    double samplesPerSecond;
    // Channels times samples per second: the rate of the interleaved samples.
    double perSecond;
    // The number of samples the mean-level rule spreads over.
    double spread;
};

Rates RatesOf(int32_t channelCount, int32_t samplesPerSecond) {
    // Vetted formats keep this product within 32 bits; the wide multiply keeps others defined.
    const int32_t interleavedRate = static_cast<int32_t>(int64_t{channelCount} * samplesPerSecond);
    return {static_cast<double>(samplesPerSecond), static_cast<double>(interleavedRate),
            static_cast<double>(interleavedRate / 8 + 1)};
}

// base^blend; the blend is often exactly 0 or 1, where the power is exact.
LUMORA_INLINE double PowerOfBlend(double base, double blend) {
    if (blend == 0.0) return 1.0;
    if (blend == 1.0) return base;
    return std::pow(base, blend);
}

// A sample beyond full scale: the gain is cut by (1 / |s|)^blend, and each clip pushes the
// blend toward the mean-level rule. Returns the output, +-1.0.
LUMORA_INLINE double Clip(GainState& g, double s, const Rates& rates) {
    const double limit = s < 0.0 ? -1.0 : 1.0;
    g.gain = PowerOfBlend(limit / s, g.blend) * g.gain;
    g.blendVelocity = ((1.0 - g.blend) * 32.0) / (rates.samplesPerSecond + 32.0) + g.blendVelocity;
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
LUMORA_INLINE void Follow(GainState& g, double t, const Rates& rates) {
    const double p =
        (((Rise<Powers>(1.0 - t) * Powers::Cube(0.5 - t)) * (1.0 - g.blend)) * g.inverseLevel) * 0.03125;
    const double q = ((0.03125 - g.meanLevel) * g.blend) / g.inverseLevel;
    g.gain = (((p + q) * g.gain) / rates.spread) + g.gain;
    g.blendVelocity = g.blendVelocity - (((0.5 - g.meanLevel) * g.blend) / rates.perSecond);
}

// The level estimates follow the output magnitude u with a time constant of one second.
LUMORA_INLINE void TrackLevels(GainState& g, double u, const Rates& rates) {
    const double a = (1.0 / g.inverseLevel) - u;
    const double b = ((a * g.inverseLevel) * 32.0) - g.inverseLevel;
    g.inverseLevel = (b / (rates.perSecond * 32.0)) + g.inverseLevel;
    g.meanLevel = ((u - g.meanLevel) / rates.perSecond) + g.meanLevel;
    g.blend = g.blendVelocity + g.blend;
    if (g.blend < 0.0) {
        g.blend = 0.0;
    } else if (g.blend > 1.0) {
        g.blend = 1.0;
    }
}

// One sample through the stage; returns the output.
template <class Powers>
LUMORA_INLINE double Amplify(GainState& g, double input, const Rates& rates) {
    // A NaN carries no level: it plays as silence.
    const double x = std::isnan(input) ? 0.0 : input;
    const double s = g.gain * x;
    if (!std::isfinite(s)) {
        // An infinite input, or a product that overflows, says nothing about the level:
        // full scale in its direction, and the state stays as it was.
        return x < 0.0 ? -1.0 : 1.0;
    }
    double output;
    double magnitude;
    if (s < 0.0 ? s < -1.0 : s > 1.0) {
        output = Clip(g, s, rates);
        magnitude = 1.0;
    } else {
        magnitude = s < 0.0 ? -s : s;
        Follow<Powers>(g, magnitude, rates);
        output = s;
    }
    TrackLevels(g, magnitude, rates);
    return output;
}

// The samples of one buffer in one layout.
template <class Layout, class Powers>
LUMORA_INLINE void AmplifyCodes(BYTE* data, LONG count, const Rates& rates) {
    using Code = typename Layout::Code;
    GainState g = state;
    for (LONG i = 0; i < count; ++i) {
        BYTE* const at = data + i * LONG{sizeof(Code)};
        Code code;
        std::memcpy(&code, at, sizeof code);
        const Code result = Layout::FromDouble(Amplify<Powers>(g, Layout::ToDouble(code), rates), code);
        std::memcpy(at, &result, sizeof result);
    }
    state = g;
}

// The powers left out, for the benchmark's floor of the stage's own arithmetic.
struct IdentityPowers {
    static LUMORA_INLINE double Power64(double b) { return b; }
    static LUMORA_INLINE double Cube(double c) { return c; }
};

using LayoutBody = void (*)(BYTE* data, LONG count, const Rates& rates);

// One body per layout, in the order of SampleLayout.
using LayoutBodies = std::array<LayoutBody, 5>;

template <class Layout>
void PortableBody(BYTE* data, LONG count, const Rates& rates) {
    AmplifyCodes<Layout, power_kernels::PortablePowers>(data, count, rates);
}

template <class Layout>
void IdentityBody(BYTE* data, LONG count, const Rates& rates) {
    AmplifyCodes<Layout, IdentityPowers>(data, count, rates);
}

constexpr LayoutBodies kPortableBodies = {PortableBody<Unsigned8>, PortableBody<Signed16>, PortableBody<Signed32>,
                                          PortableBody<Float32>, PortableBody<Float64>};
constexpr LayoutBodies kIdentityBodies = {IdentityBody<Unsigned8>, IdentityBody<Signed16>, IdentityBody<Signed32>,
                                          IdentityBody<Float32>, IdentityBody<Float64>};

#if defined(LUMORA_FMA_BODY)
template <class Layout>
LUMORA_FMA_BODY void FusedBody(BYTE* data, LONG count, const Rates& rates) {
    AmplifyCodes<Layout, power_kernels::FusedPowers>(data, count, rates);
}

constexpr LayoutBodies kFusedBodies = {FusedBody<Unsigned8>, FusedBody<Signed16>, FusedBody<Signed32>,
                                       FusedBody<Float32>, FusedBody<Float64>};
#endif

const LayoutBodies* ChooseBodies(StagePowers powers) {
#if defined(LUMORA_FMA_BODY)
    if (powers != StagePowers::kPortable && powers != StagePowers::kIdentity && FmaPowerBodies() != nullptr) {
        return &kFusedBodies;
    }
#endif
    return powers == StagePowers::kIdentity ? &kIdentityBodies : &kPortableBodies;
}

// Chosen on the first buffer; only the streaming thread reads or writes it.
const LayoutBodies* bodies = nullptr;

}  // namespace

void AmplifySamples(SampleLayout layout, BYTE* data, LONG count, int32_t channelCount, int32_t samplesPerSecond) {
    if (bodies == nullptr) bodies = ChooseBodies(StagePowers::kChosen);
    (*bodies)[static_cast<size_t>(layout)](data, count, RatesOf(channelCount, samplesPerSecond));
}

void AmplifySample(double& sample, int32_t channelCount, int32_t samplesPerSecond) {
    BYTE bytes[sizeof sample];
    std::memcpy(bytes, &sample, sizeof sample);
    AmplifySamples(SampleLayout::kFloat64, bytes, 1, channelCount, samplesPerSecond);
    std::memcpy(&sample, bytes, sizeof sample);
}

GainState ReadGainStateForTesting() { return state; }

void ResetGainStateForTesting() { state = kInitialState; }

void UseStagePowersForTesting(StagePowers powers) { bodies = ChooseBodies(powers); }
