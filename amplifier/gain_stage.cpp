// Every expression keeps its grouping and rounds each intermediate to double: the stage's
// state is meant to be reproduced bit for bit, and the build forbids fused multiply-adds.
// The two powers of an unclipped sample are correctly rounded (rounded_powers.h), so the
// state is the same on every machine; only the clip's power of the blend is the C library's.
//
// A buffer runs through one loop for its layout and the powers' body, with the state held in
// locals from its first sample to its last: the state's only round trip through memory is
// once per buffer, not once per sample on the chain from one gain to the next.
//
// That chain sets the stage's pace: the rules' next gain waits for the correctly rounded b^64
// and then for nine more roundings, a division among them, and the next inverse level for two
// divisions in a row. So each of the two is also predicted, by a route with far fewer steps
// (plain estimates of the powers, the factors known before the sample gathered first,
// reciprocals in place of the divisions), and the next sample starts from the prediction
// wherever it has the rules' value to the bit (Confirmed). The state is always the rules' own;
// a prediction that misses (a few in a million samples of ordinary streams) costs one
// mispredicted branch.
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
    // For the predictions: 1 / spread and 1 / (32 perSecond).
    double reciprocalSpread;
    double reciprocalLevelSpread;
};

Rates RatesOf(int32_t channelCount, int32_t samplesPerSecond) {
    // Vetted formats keep this product within 32 bits; the wide multiply keeps others defined.
    const int32_t interleavedRate = static_cast<int32_t>(int64_t{channelCount} * samplesPerSecond);
    const double perSecond = static_cast<double>(interleavedRate);
    const double spread = static_cast<double>(interleavedRate / 8 + 1);
    return {static_cast<double>(samplesPerSecond), perSecond, spread, 1.0 / spread, 1.0 / (perSecond * 32.0)};
}

// `exact`, which `predicted` stands for where it has the same bits. The next sample may start
// from `predicted` before `exact` is known: the comparison is a branch that resolves beside
// the next sample's work, and only a mismatch waits for `exact` (the work begun from
// `predicted` is then discarded).
LUMORA_INLINE double Confirmed(double predicted, double exact) {
    uint64_t predictedBits;
    uint64_t exactBits;
    std::memcpy(&predictedBits, &predicted, sizeof predicted);
    std::memcpy(&exactBits, &exact, sizeof exact);
    return __builtin_expect(predictedBits == exactBits, 1) ? predicted : exact;
}

// The rules' x / y. A zero x over a positive y is x itself, a zero of x's sign, and needs no
// division: the two quotients that carry the blend as a factor are such zeros while the blend
// is 0, where the stage spends most of its time, and the divider is its busiest unit.
LUMORA_INLINE double Quotient(double x, double y) { return x == 0.0 && y > 0.0 ? x : x / y; }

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

// The rules' next gain, gain + (rise c^3 (1 - blend) inverseLevel / 32 + q) gain / n, from the
// powers' estimates, with 1 / n for the division and the factors known before the sample
// gathered first: four steps follow the estimates. The increment (some 10^-5 of the gain) is
// summed before the gain is added, so that the one rounding to the gain's last place is the
// rules' own, and the increment's own errors are far below that place: the two differ only
// where the sum lies that near a rounding boundary of the gain.
template <class Powers>
LUMORA_INLINE double PredictedGain(const GainState& g, double b, double c, double q, const Rates& rates) {
    const double perSample = g.gain * rates.reciprocalSpread;
    const double cubeTerm = Powers::EstimatedCube(c) * (((1.0 - g.blend) * (g.inverseLevel * 0.03125)) * perSample);
    const double rise = b <= 0.557 ? 1.0 : 1.0 - Powers::EstimatedPower64(b);
    return ((rise * cubeTerm) + (q * perSample)) + g.gain;
}

// A sample within full scale, of magnitude t: the per-sample rule pulls t toward 0.5, the
// mean-level rule pulls the running mean toward 1/32, spread over n samples.
template <class Powers>
LUMORA_INLINE void Follow(GainState& g, double t, const Rates& rates) {
    const double b = 1.0 - t;
    const double c = 0.5 - t;
    const double p = (((Rise<Powers>(b) * Powers::Cube(c)) * (1.0 - g.blend)) * g.inverseLevel) * 0.03125;
    const double q = Quotient((0.03125 - g.meanLevel) * g.blend, g.inverseLevel);
    const double gain = (((p + q) * g.gain) / rates.spread) + g.gain;
    g.gain = Confirmed(PredictedGain<Powers>(g, b, c, q, rates), gain);
    g.blendVelocity = g.blendVelocity - Quotient((0.5 - g.meanLevel) * g.blend, rates.perSecond);
}

// The rules' next inverse level, i + ((1 / i - u) i 32 - i) / (32 r), as
// i + (32 - (32 u + 1) i) / (32 r) with 1 / (32 r) for the division: no division at all.
LUMORA_INLINE double PredictedInverseLevel(double i, double u, const Rates& rates) {
    return ((32.0 - (((u * 32.0) + 1.0) * i)) * rates.reciprocalLevelSpread) + i;
}

// The level estimates follow the output magnitude u with a time constant of one second.
LUMORA_INLINE void TrackLevels(GainState& g, double u, const Rates& rates) {
    const double a = (1.0 / g.inverseLevel) - u;
    const double b = ((a * g.inverseLevel) * 32.0) - g.inverseLevel;
    const double inverseLevel = (b / (rates.perSecond * 32.0)) + g.inverseLevel;
    g.inverseLevel = Confirmed(PredictedInverseLevel(g.inverseLevel, u, rates), inverseLevel);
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
    static LUMORA_INLINE double EstimatedPower64(double b) { return b; }
    static LUMORA_INLINE double EstimatedCube(double c) { return c; }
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

void SetGainStateForTesting(const GainState& value) { state = value; }

void UseStagePowersForTesting(StagePowers powers) { bodies = ChooseBodies(powers); }
