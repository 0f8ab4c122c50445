// The device's volume: a factor applied to every sample it plays, after the amplifier. At full
// volume the samples pass exactly as they are; below, each becomes the sample of its format
// nearest to its value times the factor.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/com/types.h"

// The factor of a volume in hundredths of a decibel: 1.0 at 0 (and above), 0.0 at -10000 (and
// below), 10^(volume / 2000) between.
double VolumeFactor(LONG volume);

// Scales the whole samples in `data[0 .. size)` of `format` (AUDIO_U8, AUDIO_S16LSB,
// AUDIO_S32LSB or AUDIO_F32LSB) by `factor`, 0.0 to 1.0, in place: each becomes the value of its
// format nearest to its exact product with the factor, a tie going to the even one. A factor of
// 1.0 leaves every byte as it is; a trailing fragment of a sample stays. Any thread.
void ScaleSamples(uint8_t* data, size_t size, SDL_AudioFormat format, double factor);
