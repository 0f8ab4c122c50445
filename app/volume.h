// The user's volume: from 0 dB (full, the start) down in steps of 2 dB to -60 dB, then
// silence. It is applied after the amplifier, through IBasicAudio::put_Volume as the mute is,
// so the amplifier sees the file's own samples. Muted is silence whatever the volume;
// unmuting returns to the volume, which may change while muted without unmuting. GUI thread.
#pragma once

#include <cstdint>

#include "platform/win32/base/types.h"

// The steps: 0 is 0 dB, each further one 2 dB lower down to -60 dB, and the last silence.
constexpr int32_t kLoudestStep = 0;
constexpr int32_t kQuietestStep = 30;
constexpr int32_t kSilentStep = 31;

// The volume of a step in hundredths of a decibel, the platform's unit: 0, -200, ..., -6000,
// and -10000 (silence) for the silent step.
LONG VolumeOfStep(int32_t step);
// The step nearest to `volume` (hundredths of a decibel) on the decibel scale: anything above
// 0 is 0 dB, anything from -10000 down silence, and any other level below -60 dB is -60 dB.
int32_t StepNearest(LONG volume);

// What the device gets now: silence while muted, else the volume of the player's step.
LONG PlayedVolume();

// A new file's graph takes the volume the run has reached (it starts at full volume).
void ApplyRunVolume();
// Moves the volume `steps` steps up (or down, for a negative count), never above 0 dB nor
// below silence, applies it unless muted, and shows it on screen.
void ChangeVolume(int32_t steps);
// Takes the step nearest to `volume`, as ChangeVolume does.
void SetVolumeNear(LONG volume);
// Shows the volume on screen (note_texts.h).
void ShowVolume();

// WM_MOUSEWHEEL, which only the video posts: one step per notch, up for a turn away from the
// user; turns of less than a notch add up.
LRESULT OnMouseWheel(WPARAM wParam);
