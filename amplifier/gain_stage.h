// The automatic gain stage: every sample is multiplied by a running gain, never leaves
// -1.0 .. 1.0, and the gain adapts after every sample so that quiet material plays loud and
// loud material is brought down.
//
// There is one gain state for the whole process, shared by every channel of a stream and by
// every amplifier; nothing in the product resets it. The stage takes no lock: it runs only
// on the streaming thread that delivers audio, one sample at a time.
#pragma once

#include <cstdint>

// On entry `sample` holds the input (full scale +-1.0), on return the output, always within
// -1.0 .. 1.0. A NaN input is taken as 0.0; an input whose product with the gain is not
// finite comes back as +-1.0 (its sign) and leaves the state as it was. `channelCount` and
// `samplesPerSecond` are the stream's; their product is meant to lie in 8 .. 2^31 - 1.
void AmplifySample(double& sample, int32_t channelCount, int32_t samplesPerSecond);
