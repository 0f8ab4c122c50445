// Why the powers are exact enough: with error-free products (h * h = hi + lo exactly, by one
// fused multiply-add or by Dekker's split product), b^64 is six squarings of a double-double
// whose high part is squared plainly and whose low part gathers the exact square errors; the
// result is off by less than 2^-94 of itself before its last rounding. c^3 is an exact square
// and an exact product of its high part, off by less than 2^-104. Each evaluation then
// measures how far its rounded sum lies from the midpoint between two doubles and, when that
// distance is within a bound well above its error, recomputes the power exactly. So every
// normal result is the correctly rounded one. A power of b below 2^-8, or of c below 2^-80,
// is evaluated on the input scaled by a power of two, so that no low part falls below the
// normal range; the result is scaled back exactly.
#include "amplifier/rounded_powers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "amplifier/exact_power.h"

namespace {

#if defined(__x86_64__)
#define LUMORA_FMA_BODY __attribute__((target("fma")))
#endif

#define LUMORA_INLINE inline __attribute__((always_inline))

// The squarings err by less than 2^-94; allowing 2^-70 costs an exact recomputation for about
// one input in 2^17 (a microsecond or two) and takes (1 +- 2^-29)^64, whose results lie
// 2^-71.6 from a midpoint, through the exact path too.
constexpr double kPower64Bound = 0x1p-70;
constexpr double kCubeBound = 0x1p-90;

struct TwoDoubles {
    double high;
    double low;
};

struct FusedArithmetic {
    static LUMORA_INLINE TwoDoubles Product(double a, double b) {
        const double product = a * b;
        return {product, __builtin_fma(a, b, -product)};
    }
    static LUMORA_INLINE double MultiplyAdd(double a, double b, double c) { return __builtin_fma(a, b, c); }
};

struct SplitArithmetic {
    // Veltkamp's split: a = high + low exactly, each half at most 26 bits wide.
    static LUMORA_INLINE TwoDoubles Halves(double a) {
        const double spread = 134217729.0 * a;
        const double high = spread - (spread - a);
        return {high, a - high};
    }
    // Dekker's exact product.
    static LUMORA_INLINE TwoDoubles Product(double a, double b) {
        const double product = a * b;
        const TwoDoubles x = Halves(a);
        const TwoDoubles y = Halves(b);
        const double error = (((x.high * y.high - product) + x.high * y.low) + x.low * y.high) + x.low * y.low;
        return {product, error};
    }
    static LUMORA_INLINE double MultiplyAdd(double a, double b, double c) { return a * b + c; }
};

// Whether high + low, where high = RN(high + low), lies within bound * |high| of the midpoint
// between high and its neighbour on low's side. That midpoint is half a spacing away, a
// quarter when high is a power of two and low points toward zero.
LUMORA_INLINE bool NearMidpoint(double high, double low, double bound) {
    uint64_t bits;
    std::memcpy(&bits, &high, sizeof bits);
    bits &= ~(uint64_t{1} << 63);
    const uint64_t binadeBits = bits & 0x7ff0000000000000u;
    double binade;
    std::memcpy(&binade, &binadeBits, sizeof binade);
    double halfSpacing = binade * 0x1p-53;
    if (bits == binadeBits && std::signbit(low) != std::signbit(high) && low != 0.0) halfSpacing *= 0.5;
    return halfSpacing - std::fabs(low) <= bound * std::fabs(high);
}

template <class Arithmetic>
LUMORA_INLINE double Power64(double b) {
    // b^64 < 2^-1088 rounds to zero.
    if (b < 0x1p-17) return 0.0;
    const bool scaled = b < 0x1p-8;
    double high = scaled ? b * 0x1p8 : b;
    double low = 0.0;
    for (int i = 0; i < 6; ++i) {
        const TwoDoubles square = Arithmetic::Product(high, high);
        // (high + low)^2 = square + 2 high low + low^2; low^2 is below 2^-94 of the result.
        low = Arithmetic::MultiplyAdd(high + high, low, square.low);
        high = square.high;
    }
    const double sum = high + low;
    const double error = low - (sum - high);
    if (NearMidpoint(sum, error, kPower64Bound)) return ExactPower(b, 64);
    return scaled ? sum * 0x1p-512 : sum;
}

template <class Arithmetic>
LUMORA_INLINE double Cube(double c) {
    const double magnitude = std::fabs(c);
    // |c|^3 < 2^-1077 rounds to zero, of c's sign.
    if (magnitude < 0x1p-359) return c * 0.0;
    const bool scaled = magnitude < 0x1p-80;
    const double x = scaled ? c * 0x1p256 : c;
    const TwoDoubles square = Arithmetic::Product(x, x);
    const TwoDoubles cube = Arithmetic::Product(square.high, x);
    const double low = Arithmetic::MultiplyAdd(square.low, x, cube.low);
    const double sum = cube.high + low;
    const double error = low - (sum - cube.high);
    if (NearMidpoint(sum, error, kCubeBound)) return ExactPower(c, 3);
    return scaled ? sum * 0x1p-768 : sum;
}

double PortablePower64(double b) { return Power64<SplitArithmetic>(b); }
double PortableCube(double c) { return Cube<SplitArithmetic>(c); }

const PowerBodies kPortableBodies = {PortablePower64, PortableCube};

#if defined(LUMORA_FMA_BODY)
LUMORA_FMA_BODY double FusedPower64(double b) { return Power64<FusedArithmetic>(b); }
LUMORA_FMA_BODY double FusedCube(double c) { return Cube<FusedArithmetic>(c); }

const PowerBodies kFusedBodies = {FusedPower64, FusedCube};
#endif

}  // namespace

const PowerBodies& PortablePowerBodies() { return kPortableBodies; }

const PowerBodies* FmaPowerBodies() {
#if defined(LUMORA_FMA_BODY)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("fma")) return &kFusedBodies;
#endif
    return nullptr;
}

const PowerBodies& ChoosePowerBodies() {
    const PowerBodies* fused = FmaPowerBodies();
    return fused != nullptr ? *fused : kPortableBodies;
}
