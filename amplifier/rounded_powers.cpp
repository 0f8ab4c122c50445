/*
 * Instantiates the shared kernels twice as ordinary functions, over split products and over fused
 * multiply-adds, and offers each pair through a table of pointers; a runtime CPU check guards the
 * fused table.
 */
#include "amplifier/rounded_powers.h"

#include "amplifier/rounded_power_kernels.h"

namespace {

using power_kernels::FusedPowers;
using power_kernels::PortablePowers;

double PortablePower64(double b) { return PortablePowers::Power64(b); }
double PortableCube(double c) { return PortablePowers::Cube(c); }

const PowerBodies kPortableBodies = {PortablePower64, PortableCube};

#if defined(LUMORA_FMA_BODY)
LUMORA_FMA_BODY double FusedPower64(double b) { return FusedPowers::Power64(b); }
LUMORA_FMA_BODY double FusedCube(double c) { return FusedPowers::Cube(c); }

const PowerBodies kFusedBodies = {FusedPower64, FusedCube};
#endif

}  // namespace

const PowerBodies& PortablePowerBodies() { return kPortableBodies; }

const PowerBodies* FmaPowerBodies() {
#if defined(LUMORA_FMA_BODY)
    // Must precede __builtin_cpu_supports if this runs before static constructors have.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("fma")) return &kFusedBodies;
#endif
    return nullptr;
}
