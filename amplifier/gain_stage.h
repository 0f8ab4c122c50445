// The automatic gain stage: every sample is multiplied by a running gain, never leaves
// -1.0 .. 1.0, and the gain adapts after every sample so that quiet material plays loud and
// loud material is brought down.
//
// There is one gain state for the whole process, shared by every channel of a stream and by
// every amplifier; nothing in the product resets it. The stage takes no lock: it runs only
// on the streaming thread that delivers audio, one buffer at a time.
#pragma once

#include <cstdint>

#include "amplifier/sample_layouts.h"
#include "platform/com/types.h"

// The stage's state. From the initial state on, the rules keep the gain positive and at most
// kGainCap.
struct GainState {
    double gain;
    double meanLevel;
    double inverseLevel;
    double blend;
    double blendVelocity;
};

// A float sample beyond this magnitude (+24 dBFS) is damage, not sound: real masters go a
// few dB over full scale, broken files and decoders give 1e6 or infinity.
constexpr double kDamageLevel = 16.0;

// The gain is held at or below this (2^1019, far above anything sound reaches), so that
// gain x stays finite for every sample up to kDamageLevel and a clip can always bring the
// gain back down.
constexpr double kGainCap = 0x1p1019;

// Amplifies the first `count` samples of `data`, stored in `layout`, in place and in buffer
// order (channels interleaved): each is converted to a double (full scale +-1.0), goes
// through the stage and is stored back in its layout (sample_layouts.h). Reads and writes
// only those samples; the caller keeps the buffer. A NaN input is taken as 0.0; an input
// beyond kDamageLevel (an infinity among them) comes out as +-1.0 (its sign) and leaves the
// state as it was; a zero comes out as zero. `channelCount` and `samplesPerSecond` are the
// stream's; their product is meant to lie in 8 .. 2^31 - 1.
void AmplifySamples(SampleLayout layout, BYTE* data, LONG count, int32_t channelCount, int32_t samplesPerSecond);

// One sample, as a buffer of one 64-bit float: on entry `sample` holds the input, on return
// the output, always within -1.0 .. 1.0.
void AmplifySample(double& sample, int32_t channelCount, int32_t samplesPerSecond);

// The gain the stage multiplies the next sample by. On the thread that runs the stage only, as
// the stage itself.
double StageGain();
