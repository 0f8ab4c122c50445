// Every expression keeps its grouping and rounds each intermediate to double: the stage's
// state is meant to be reproduced bit for bit, and the build forbids fused multiply-adds.
// The two powers of an unclipped sample are correctly rounded (rounded_powers.h), so the
// state is the same on every machine; only the clip's power of the blend is the C library's.
//
// A buffer runs through one loop for its layout and the powers' body, with the state held in
// locals from its first sample to its last: the state's only round trip through memory is
// once per buffer, not once per sample on the chain from one gain to the next.
//
// That chain sets the stage's pace, and the rules' own steps are long: the next gain waits
// for the correctly rounded b^64 and then for nine more roundings, a division among them, and
// the next inverse level for two divisions in a row. So each of the two is first estimated by
// a route with far fewer steps (plain products for the powers, the factors known before the
// sample gathered first, reciprocals in place of the divisions), together with a bound on how
// far the rules' increment can lie from the estimate. Where every increment within the bound
// rounds to the same sum, that sum is the rules' value to the bit, and the rules' own steps
// are not taken at all (Settled); elsewhere they are (a few samples in ten thousand). The state
// is always the rules' own.
#include "amplifier/gain_stage.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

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
    // For the estimates: 1 / spread and 1 / (32 perSecond), and whether their bounds hold
    // for the stream (8 samples a second or more).
    double reciprocalSpread;
    double reciprocalLevelSpread;
    bool estimable;
};

Rates RatesOf(int32_t channelCount, int32_t samplesPerSecond) {
    // Vetted formats keep this product within 32 bits; the wide multiply keeps others defined.
    const int32_t interleavedRate = static_cast<int32_t>(int64_t{channelCount} * samplesPerSecond);
    const double perSecond = static_cast<double>(interleavedRate);
    const double spread = static_cast<double>(interleavedRate / 8 + 1);
    return {static_cast<double>(samplesPerSecond), perSecond, spread, 1.0 / spread, 1.0 / (perSecond * 32.0),
            interleavedRate >= 8};
}

// An increment estimated beside the rules, and a bound on its distance from theirs.
struct Estimate {
    double value;
    double bound;
};

LUMORA_INLINE uint64_t Bits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof v);
    return bits;
}

// Whether every increment within the estimate's bound gives the same RN(increment + base),
// which is then RN(estimate + base): the sum rounds the same way from both ends of the range.
// Compared as bits, which is exact for a moderate base: no sum is a NaN, and one that is
// exactly zero is +0.0 from either end.
LUMORA_INLINE bool Settled(const Estimate& increment, double base) {
    return Bits((increment.value - increment.bound) + base) == Bits((increment.value + increment.bound) + base);
}

// Whether 2^-200 <= |v| < 2^201 (false for a NaN): the estimates' bounds are worked out for a
// state within this range, where no step can overflow or leave the normal range; streams
// keep far inside it. The tests here are on bits, which compilers combine without branches.
LUMORA_INLINE bool Moderate(double v) { return ((Bits(v) >> 52) & 0x7ff) - (1023 - 200) <= 400; }

// Whether v is +-0 or moderate.
LUMORA_INLINE bool ZeroOrModerate(double v) { return (Bits(v) << 1) == 0 || Moderate(v); }

// Whether 0 <= v <= 1 (false for -0.0 and a NaN).
LUMORA_INLINE bool WithinZeroToOne(double v) { return Bits(v) <= Bits(1.0); }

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

// 0.557^64 < 2^-54, and 1.0 - x rounds to 1.0 for every x up to 2^-54: at or below 0.557 the
// power cannot change 1.0 - b^64.
constexpr double kRiseIsOne = 0.557;

// 0.0 where the rise is 1.0, else 1.0, chosen by a vector comparison's mask: a branch on b
// would go either way on noisy material, and each miss restarts the work of the samples
// after it (compilers turn a scalar choice into a branch all the same).
LUMORA_INLINE double PowerWeight(double b) {
    using Pair = double __attribute__((vector_size(16)));
    using Mask = int64_t __attribute__((vector_size(16)));
    const Mask counts = Pair{b, b} > Pair{kRiseIsOne, kRiseIsOne};
    const Pair weight = counts ? Pair{1.0, 1.0} : Pair{0.0, 0.0};
    return weight[0];
}

// The rules' next gain, gain + (p + q) gain / n with p = (1 - b^64) c^3 (1 - blend) i / 32.
template <class Powers>
LUMORA_INLINE double RulesGain(const GainState& g, double b, double c, double q, const Rates& rates) {
    const double rise = b <= kRiseIsOne ? 1.0 : 1.0 - Powers::Power64(b);
    const double p = (((rise * Powers::Cube(c)) * (1.0 - g.blend)) * g.inverseLevel) * 0.03125;
    return (((p + q) * g.gain) / rates.spread) + g.gain;
}

// The estimates' bounds, and what each must cover, in units of u = 2^-53. A bound also covers
// the rounding of value +- bound in Settled (u (|value| + bound)) and its own roundings, a
// few u of itself: kBoundRoom leaves it 1/64 of itself for those.
constexpr double kUnit = 0x1p-53;
constexpr double kBoundRoom = 1.0 - 0x1p-6;

// The next gain's, as multiples of A = |c^3 (1 - blend) i / 32 gain / n| and Q = |q gain / n|:
// the rules' increment lies within u (5.01 A + 3.01 (A + Q)) of the real value, and the
// estimate within u (79.1 A + 4.01 Q + |value|), b^64's estimate erring by 63.01 u of it where
// it counts (b > 0.557); |value| <= 2.01 A + 1.01 Q, which Settled's rounding adds once more.
constexpr double kValueErrorA = 2.01;
constexpr double kValueErrorQ = 1.01;
constexpr double kGainErrorA = (5.01 + 3.01) + (79.1 + kValueErrorA) + kValueErrorA;
constexpr double kGainErrorQ = 3.01 + (4.01 + kValueErrorQ) + kValueErrorQ;
// The bound is kGainBoundScale (A + kGainBoundQWeight Q) = u (512 A + 16 Q): it covers the
// A term more than five times over, the Q term not quite twice.
constexpr double kGainBoundScale = 0x1p-44;
constexpr double kGainBoundQWeight = 0.03125;
static_assert(kGainErrorA <= kGainBoundScale / kUnit * kBoundRoom, "the gain bound no longer covers the A term");
static_assert(kGainErrorQ <= kGainBoundScale * kGainBoundQWeight / kUnit * kBoundRoom,
              "the gain bound no longer covers the Q term");

// The next inverse level's, over 32 r, with m = (32 u + 1) i and d = 32 - m as computed: the
// rules' increment lies within u (96.1 + 4.02 |m| + 5.01 |d|) / (32 r) of the estimate, whose
// |value| <= 1.01 |d| / (32 r) Settled's rounding adds.
constexpr double kLevelErrorOne = 96.1;
constexpr double kLevelErrorM = 4.02;
constexpr double kLevelErrorD = 5.01 + 1.01;
// The bound is kLevelBoundScale (1 + kLevelBoundWeight (|m| + |d|)) / (32 r)
// = u (256 + 16 |m| + 16 |d|) / (32 r): it covers each term more than twice over.
constexpr double kLevelBoundScale = 0x1p-45;
constexpr double kLevelBoundWeight = 0.0625;
static_assert(kLevelErrorOne <= kLevelBoundScale / kUnit * kBoundRoom, "the level bound no longer covers its constant");
static_assert(kLevelErrorM <= kLevelBoundScale * kLevelBoundWeight / kUnit * kBoundRoom,
              "the level bound no longer covers the m term");
static_assert(kLevelErrorD <= kLevelBoundScale * kLevelBoundWeight / kUnit * kBoundRoom,
              "the level bound no longer covers the d term");

// The increment (p + q) gain / n, from plain products for the powers, 1 / n for the division
// and the factors known before the sample gathered first: three steps follow b^64. Its base
// is formed from the gain and |x| as 1 - |gain x|, the same double as b (a rounded product's
// magnitude is the rounded product of the magnitudes), without waiting for the sample's own
// product and its magnitude. The bound's terms are worked out above.
template <class Powers>
LUMORA_INLINE Estimate EstimatedIncrement(const GainState& g, double b, double c, double q, double inputMagnitude,
                                          const Rates& rates) {
    const double perSample = g.gain * rates.reciprocalSpread;
    const double cubeTerm = Powers::EstimatedCube(c) * (((1.0 - g.blend) * (g.inverseLevel * 0.03125)) * perSample);
    const double blendTerm = q * perSample;
    const double rest = cubeTerm + blendTerm;
    const double bound = (std::fabs(cubeTerm) + (std::fabs(blendTerm) * kGainBoundQWeight)) * kGainBoundScale;
    const double power = Powers::EstimatedPower64(1.0 - g.gain * inputMagnitude);
    return {rest - power * (cubeTerm * PowerWeight(b)), bound};
}

// Where the estimate's bound holds: a moderate state and a blend within 0 .. 1 (the rules
// keep it there), a quotient of the blend that is zero or moderate, a stream the estimates
// take. The magnitude t <= 1, and b and c are zero or at least 2^-54.
LUMORA_INLINE bool GainEstimateHolds(const GainState& g, double q, const Rates& rates) {
    return Moderate(g.gain) && Moderate(g.inverseLevel) && WithinZeroToOne(g.blend) && ZeroOrModerate(q) &&
           rates.estimable;
}

// Only a sample within full scale raises the gain (a clip's power of the blend is at most 1),
// and a settled estimate's gain, below 2^202, is far below the cap: the rules' own gain is
// the only one that can pass it. Held there, every admitted sample's product stays finite.
static_assert(kGainCap * kDamageLevel <= std::numeric_limits<double>::max(), "gain x must stay finite");
LUMORA_INLINE double HeldBelowCap(double gain) { return gain <= kGainCap ? gain : kGainCap; }

// A sample within full scale, of magnitude t: the per-sample rule pulls t toward 0.5, the
// mean-level rule pulls the running mean toward 1/32, spread over n samples.
template <class Powers>
LUMORA_INLINE void Follow(GainState& g, double t, double inputMagnitude, const Rates& rates) {
    const double b = 1.0 - t;
    const double c = 0.5 - t;
    const double q = Quotient((0.03125 - g.meanLevel) * g.blend, g.inverseLevel);
    const Estimate increment = EstimatedIncrement<Powers>(g, b, c, q, inputMagnitude, rates);
    double gain = increment.value + g.gain;
    if (__builtin_expect(!(GainEstimateHolds(g, q, rates) && Settled(increment, g.gain)), 0)) {
        gain = HeldBelowCap(RulesGain<Powers>(g, b, c, q, rates));
    }
    g.blendVelocity = g.blendVelocity - Quotient((0.5 - g.meanLevel) * g.blend, rates.perSecond);
    g.gain = gain;
}

// The rules' next inverse level, i + ((1 / i - u) i 32 - i) / (32 r).
LUMORA_INLINE double RulesInverseLevel(double i, double u, const Rates& rates) {
    const double a = (1.0 / i) - u;
    const double b = ((a * i) * 32.0) - i;
    return (b / (rates.perSecond * 32.0)) + i;
}

// The increment (32 - (32 u + 1) i) / (32 r), with 1 / (32 r) for the division: no division
// at all. Its bound's terms are worked out above (|1 / i - u| |i| <= 1 + |m| / 32).
LUMORA_INLINE Estimate EstimatedLevelStep(double i, double u, const Rates& rates) {
    const double m = ((u * 32.0) + 1.0) * i;
    const double d = 32.0 - m;
    const double bound =
        ((1.0 + ((std::fabs(m) + std::fabs(d)) * kLevelBoundWeight)) * rates.reciprocalLevelSpread) * kLevelBoundScale;
    return {d * rates.reciprocalLevelSpread, bound};
}

// The level estimates follow the output magnitude u with a time constant of one second.
LUMORA_INLINE void TrackLevels(GainState& g, double u, const Rates& rates) {
    const Estimate step = EstimatedLevelStep(g.inverseLevel, u, rates);
    double inverseLevel = step.value + g.inverseLevel;
    // The bound holds for a moderate inverse level, u within 0 .. 1 and 8 samples a second or more.
    if (__builtin_expect(!(Moderate(g.inverseLevel) && rates.estimable && Settled(step, g.inverseLevel)), 0)) {
        inverseLevel = RulesInverseLevel(g.inverseLevel, u, rates);
    }
    g.inverseLevel = inverseLevel;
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
    if (std::fabs(x) > kDamageLevel) {
        // Damage says nothing about the level: full scale in its direction, and the state
        // stays as it was.
        return x < 0.0 ? -1.0 : 1.0;
    }
    // Finite, as the gain is at most kGainCap.
    const double s = g.gain * x;
    double output;
    // fabs, not a branch on the sign, which would go either way on noisy material; it differs
    // from -s only for s = -0.0, whose +0.0 gives the same state.
    double magnitude = std::fabs(s);
    if (magnitude > 1.0) {
        output = Clip(g, s, rates);
        magnitude = 1.0;
    } else {
        Follow<Powers>(g, magnitude, std::fabs(x), rates);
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

double StageGain() { return state.gain; }

GainState ReadGainStateForTesting() { return state; }

void ResetGainStateForTesting() { state = kInitialState; }

void SetGainStateForTesting(const GainState& value) { state = value; }

void UseStagePowersForTesting(StagePowers powers) { bodies = ChooseBodies(powers); }
