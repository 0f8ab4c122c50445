// The media controls' volume, a linear amplitude from 0.0 (silence) to 1.0 (full), and the
// platform's, hundredths of a decibel from -10000 (silence) to 0 (full).
#pragma once

#include "platform/com/types.h"

// The amplitude of a level: 10^(volume / 2000), and 0.0 for -10000 or less.
double AmplitudeOfVolume(LONG volume);
// The level of an amplitude, rounded to the hundredth of a decibel: 0.0 and below is -10000,
// 1.0 and above 0, and any amplitude in between a level above -10000. NaN has none: false.
bool VolumeOfAmplitude(double amplitude, LONG* volume);
