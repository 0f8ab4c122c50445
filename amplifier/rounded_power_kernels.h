// The kernels behind rounded_powers.h, inline, for the bodies that instantiate them: each
// body is one function compiled for its instruction set (LUMORA_FMA_BODY for the fused one),
// into which the kernels are always inlined, so that every fused multiply-add is one
// instruction there and no kernel is compiled for a CPU that may lack it.
//
// Why the powers are exact enough: with error-free products (h * h = hi + lo exactly, by one
// fused multiply-add or by Dekker's split product), b^64 is six squarings of a double-double
// whose high part is squared plainly and whose low part gathers the exact square errors; the
// result is off by less than 2^-94 of itself before its last rounding. c^3 is an exact square
// and an exact product of its high part, off by less than 2^-104. Each evaluation then
// tests whether its rounded sum could lie within a bound well above its error of a midpoint
// between two doubles, and only then recomputes the power exactly. So every
// normal result is the correctly rounded one. A power of b below 2^-8, or of c below 2^-80,
// is evaluated on the input scaled by a power of two, so that no low part falls below the
// normal range; the result is scaled back exactly.
#pragma once

#include <cmath>

#include "amplifier/exact_power.h"

// Marks a body compiled for CPUs with fused multiply-adds; defined only where such bodies exist.
#if defined(__x86_64__)
#define LUMORA_FMA_BODY __attribute__((target("fma")))
#endif

#define LUMORA_INLINE inline __attribute__((always_inline))

namespace power_kernels {

// The rounding test: high = RN(high + low) is the correctly rounded power when
// RN(high + RN(low * factor)) is still high, for factor = 1 + 2^54 * bound + 2^-53 and any
// evaluation within bound * |result| of the exact power. (The midpoint on low's side lies at
// least 2^-54 |high| from high; if low * factor does not reach it, low stays short of it by
// more than bound * |result|.) The squarings err by less than 2^-94: a bound of 2^-70 costs
// an exact recomputation for about one input in 2^15 (a microsecond or two) and takes
// (1 + 2^-29)^64, which lies 2^-71.6 from a midpoint, through the exact path too.
constexpr double kPower64Factor = 1.0 + 0x1p-15;  // bound 2^-70, with room to spare
constexpr double kCubeFactor = 1.0 + 0x1p-35;     // bound 2^-90; the cube errs by < 2^-104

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

// Whether the rounding test fails for high + low, where high = RN(high + low).
LUMORA_INLINE bool NearMidpoint(double high, double low, double factor) { return high + low * factor != high; }

template <class Arithmetic>
LUMORA_INLINE double RoundedPower64(double b) {
    // b^64 < 2^-1088 rounds to zero.
    if (b < 0x1p-17) return 0.0;
    const bool scaled = b < 0x1p-8;
    const double base = scaled ? b * 0x1p8 : b;
    const TwoDoubles first = Arithmetic::Product(base, base);
    double high = first.high;
    double low = first.low;
#pragma GCC unroll 5
    for (int i = 0; i < 5; ++i) {
        const TwoDoubles square = Arithmetic::Product(high, high);
        // (high + low)^2 = square + 2 high low + low^2; low^2 is below 2^-94 of the result.
        low = Arithmetic::MultiplyAdd(high + high, low, square.low);
        high = square.high;
    }
    const double sum = high + low;
    const double error = low - (sum - high);
    if (NearMidpoint(sum, error, kPower64Factor)) return ExactPower(b, 64);
    return scaled ? sum * 0x1p-512 : sum;
}

template <class Arithmetic>
LUMORA_INLINE double RoundedCube(double c) {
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
    if (NearMidpoint(sum, error, kCubeFactor)) return ExactPower(c, 3);
    return scaled ? sum * 0x1p-768 : sum;
}

// The same powers by plain products, as the rounded evaluations begin (six squarings; a
// square and a product): within a relative 2^-47 and 2^-51 of the powers while these are
// normal, for the gain stage's estimates, whose bounds allow for these errors.
LUMORA_INLINE double EstimatedPower64(double b) {
    double power = b * b;
#pragma GCC unroll 5
    for (int i = 0; i < 5; ++i) power = power * power;
    return power;
}

LUMORA_INLINE double EstimatedCube(double c) { return (c * c) * c; }

// The kernels as the bodies take them.
struct FusedPowers {
    static LUMORA_INLINE double Power64(double b) { return RoundedPower64<FusedArithmetic>(b); }
    static LUMORA_INLINE double Cube(double c) { return RoundedCube<FusedArithmetic>(c); }
    static LUMORA_INLINE double EstimatedPower64(double b) { return power_kernels::EstimatedPower64(b); }
    static LUMORA_INLINE double EstimatedCube(double c) { return power_kernels::EstimatedCube(c); }
};

struct PortablePowers {
    static LUMORA_INLINE double Power64(double b) { return RoundedPower64<SplitArithmetic>(b); }
    static LUMORA_INLINE double Cube(double c) { return RoundedCube<SplitArithmetic>(c); }
    static LUMORA_INLINE double EstimatedPower64(double b) { return power_kernels::EstimatedPower64(b); }
    static LUMORA_INLINE double EstimatedCube(double c) { return power_kernels::EstimatedCube(c); }
};

}  // namespace power_kernels
