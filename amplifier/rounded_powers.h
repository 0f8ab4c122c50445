// Correctly rounded b^64 and c^3 for the gain stage, whose exponents are these two constants:
// an error-free double-double evaluation decides the rounding, and only a result within the
// evaluation's error bound of a rounding midpoint is recomputed exactly (ExactPower).
//
// Two bodies compute the same results: one with fused multiply-adds, for CPUs that have them,
// and a portable one that forms exact products by splitting (Veltkamp and Dekker). The gain
// stage inlines the same kernels (rounded_power_kernels.h) into a body of its own for each,
// and picks one on its first sample: the FMA body wherever FmaPowerBodies is not null.
#pragma once

struct PowerBodies {
    // b^64 for 0 <= b <= 1, correctly rounded whenever the result is a normal double
    // (b above about 2^-15.97); a smaller result is at most one unit in its last place away.
    double (*power64)(double b);
    // c^3 for -1 <= c <= 1, correctly rounded whenever the result is a normal double
    // (|c| above about 2^-340.67); an exact tie rounds to even.
    double (*cube)(double c);
};

const PowerBodies& PortablePowerBodies();

// The bodies built on fused multiply-adds, or null where the CPU has none (or is not x86).
// Any thread.
const PowerBodies* FmaPowerBodies();
