/*
 * Turns key presses into the same actions as the mouse controls, in two stages. OnKeyDown works on
 * virtual keys: it offers each to Toggles first, then tries the volume, seek and close keys, and
 * leaves the rest to DefWindowProcW. OnChar works on translated characters. Both take their volume
 * steps from VolumeSteps and recognise a held key by the previous-state bit in lParam.
 */
#include "app/keyboard.h"

#include "app/controls.h"
#include "app/long_seeks.h"
#include "app/player_state.h"
#include "app/queue_controls.h"
#include "app/statistics_overlay.h"
#include "app/track_controls.h"
#include "app/volume.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/windows/key_state.h"
#include "platform/win32/windows/message_loop.h"

namespace {

constexpr double kMinuteStep = 60.0;

// A toggle acts once per press, not again for each repeat of a held key.
bool Toggles(WPARAM key, bool repeated, bool control) {
    // A repeat counts as not handled, so a held toggle key falls through the other tests in
    // OnKeyDown to DefWindowProcW.
    if (repeated) return false;
    if (key == VK_SPACE) {
        TogglePlayPause();
        return true;
    }
    // Space is tested before this line and so works with Ctrl held too; the letters below do not.
    if (control) return false;
    if (key == 'M') {
        ToggleMute();
        return true;
    }
    if (key == 'F') {
        if (player.hasVideo) ToggleFullScreen();
        return true;
    }
    if (key == 'J') {
        StepSubtitleTrack();
        return true;
    }
    if (key == 'V') {
        ToggleSubtitles();
        return true;
    }
    if (key == 'I') {
        ToggleStatistics();
        return true;
    }
    return false;
}

// The key 9 and the character "/" lower the volume by a step, 0 and "*" raise it; a held key
// goes on stepping.
int32_t VolumeSteps(WPARAM keyOrCharacter) {
    if (keyOrCharacter == '9' || keyOrCharacter == u'/') return -1;
    if (keyOrCharacter == '0' || keyOrCharacter == u'*') return 1;
    return 0;
}

}  // namespace

LRESULT OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool repeated = (lParam & kKeyWasDown) != 0;
    const bool control = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
    if (Toggles(wParam, repeated, control)) return 0;
    if (wParam == VK_ESCAPE) {
        LeaveFullScreen();
        return 0;
    }
    if (const int32_t steps = VolumeSteps(wParam); steps != 0 && !control) {
        ChangeVolume(steps);
        return 0;
    }
    if (wParam == VK_LEFT || wParam == VK_RIGHT) {
        // The bare scroll code can stand in for wParam because OnVScroll reads the high word only
        // for a released thumb. Left thus ends in StepBy(-5.0).
        OnVScroll(wParam == VK_LEFT ? SB_PAGEUP : SB_PAGEDOWN);
        return 0;
    }
    if (wParam == VK_UP || wParam == VK_DOWN) {
        StepBy(wParam == VK_UP ? kMinuteStep : -kMinuteStep);
        return 0;
    }
    if (wParam == VK_PRIOR || wParam == VK_NEXT) {
        StepChapter(wParam == VK_NEXT);
        return 0;
    }
    if (wParam == VK_HOME) {
        SeekToStart();
        return 0;
    }
    if ((wParam == 'Q' && !control) || (wParam == 'W' && control)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnChar(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Tested before the held-key check, so holding "/" or "*" keeps stepping. The digits 9 and 0
    // are absent because OnKeyDown has already stepped for them, and the same press also produces
    // a WM_CHAR.
    if (wParam == u'/' || wParam == u'*') {
        ChangeVolume(VolumeSteps(wParam));
        return 0;
    }
    if (wParam != u'>' && wParam != u'<' && wParam != u'#') return DefWindowProcW(window, message, wParam, lParam);
    // A held key moves once, not through the whole queue or every track.
    if ((lParam & kKeyWasDown) != 0) return 0;
    if (wParam == u'>') {
        GoToNextFile();
    } else if (wParam == u'<') {
        GoToPreviousFile();
    } else {
        StepAudioTrack();
    }
    return 0;
}
