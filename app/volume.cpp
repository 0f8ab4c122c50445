/*
 * Keeps the volume as a step from 0 (loudest) to 31 (silent) and converts it to the hundredths of
 * a decibel that IBasicAudio takes. ChangeVolume, the wheel and SetVolumeNear all meet in UseStep,
 * which clamps and stores the step, applies it unless muted, and shows it.
 */
#include "app/volume.h"

#include <algorithm>
#include <cmath>

#include "app/note_texts.h"
#include "app/on_screen_display.h"
#include "app/player_state.h"
#include "platform/win32/base/messages.h"

namespace {

constexpr LONG kStepHundredths = 200;
constexpr LONG kSilence = -10000;

int32_t ClampedStep(int32_t step) { return std::clamp(step, kLoudestStep, kSilentStep); }

void UseStep(int32_t step) {
    player.volumeStep = ClampedStep(step);
    if (!player.isMuted && player.basicAudio != nullptr) player.basicAudio->put_Volume(PlayedVolume());
    ShowVolume();
}

}  // namespace

LONG VolumeOfStep(int32_t step) {
    const int32_t clamped = ClampedStep(step);
    return clamped == kSilentStep ? kSilence : -kStepHundredths * clamped;
}

int32_t StepNearest(LONG volume) {
    if (volume <= kSilence) return kSilentStep;
    if (volume >= 0) return kLoudestStep;
    // -730 gives 3.65 and rounds to step 4. -7000 gives 35 and is held at 30, so a level above
    // -10000 does not turn into silence.
    return std::min(static_cast<int32_t>(std::lround(-static_cast<double>(volume) / kStepHundredths)), kQuietestStep);
}

LONG PlayedVolume() { return player.isMuted ? kSilence : VolumeOfStep(player.volumeStep); }

void ApplyRunVolume() {
    if (player.volumeStep != kLoudestStep && player.basicAudio != nullptr) player.basicAudio->put_Volume(PlayedVolume());
}

// The steps count downwards from 0 dB, so raising the volume lowers the step.
void ChangeVolume(int32_t steps) { UseStep(player.volumeStep - steps); }

void SetVolumeNear(LONG volume) { UseStep(StepNearest(volume)); }

void ShowVolume() {
    BuildVolumeNote(VolumeOfStep(player.volumeStep), player.isMuted, &player.textBuffer);
    ShowNote(player.textBuffer.Data());
}

LRESULT OnMouseWheel(WPARAM wParam) {
    // The cast keeps the sign of a turn towards the user. With a notch of 120, two turns of 80
    // give no step and then one, leaving 40 for the next turn.
    player.wheelTurn += static_cast<int16_t>(HIWORD(wParam));
    const int32_t notches = player.wheelTurn / WHEEL_DELTA;
    player.wheelTurn -= notches * WHEEL_DELTA;
    if (notches != 0) ChangeVolume(notches);
    return 0;
}
