// Tests and benchmarks only: the gain stage's process-wide state, read, set, or put back to
// its initial values, and the bodies of its powers. The product never calls these.
#pragma once

#include "amplifier/gain_stage.h"

GainState ReadGainStateForTesting();

// gain 4.0, meanLevel 1/32, inverseLevel 1.0, blend 1.0, blendVelocity 0.0.
void ResetGainStateForTesting();

// Puts the state to `state`, for tests of states that material reaches rarely or never; its
// gain finite (the next one the rules give is held at kGainCap).
void SetGainStateForTesting(const GainState& state);

// Which powers the stage computes with from the next sample on: the body chosen for this CPU,
// the FMA body (where the CPU has FMA, else the portable one), the portable body, or no powers
// at all (b^64 taken as b and c^3 as c: only the stage's own arithmetic, for a benchmark).
enum class StagePowers { kChosen, kFma, kPortable, kIdentity };
void UseStagePowersForTesting(StagePowers powers);
