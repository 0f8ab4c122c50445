// Tests only: the gain stage's process-wide state, read and put back to its initial values.
// The product never calls these.
#pragma once

struct GainState {
    double gain;
    double meanLevel;
    double inverseLevel;
    double blend;
    double blendVelocity;
};

GainState ReadGainStateForTesting();

// gain 4.0, meanLevel 1/32, inverseLevel 1.0, blend 1.0, blendVelocity 0.0.
void ResetGainStateForTesting();
