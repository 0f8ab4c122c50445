// The signal that every test file carries: each sample's sign comes from a pseudo-random bit
// sequence and its magnitude stays between 0.1 and 0.5 of full scale. No sample is silent, and
// because the amplifier never changes a sample's sign, the sign pattern identifies which input
// samples reached the device whatever the gain did.
#pragma once

#include <cstdint>

// Value of sample `frame` of channel `channel`, in -0.5 .. -0.1 or 0.1 .. 0.5.
double TestSignalValue(int64_t frame, int channel, int sampleRate);
