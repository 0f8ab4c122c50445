#include "app/controls.h"

#include <algorithm>

#include "app/note_texts.h"
#include "app/on_screen_display.h"
#include "app/player_state.h"
#include "app/volume.h"
#include "platform/session/media_player.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/windows/message_loop.h"

namespace {

constexpr double kLineStep = 0.016666666666666666;
constexpr double kPageStep = 5.0;
constexpr double kThumbScale = 1.5259021896696422e-05;
constexpr int32_t kMinimumVideoWidth = 280;

// Moves only the home rectangle's right and bottom edges; the escape grows the window back.
void ToggleSize() {
    player.isSmall = !player.isSmall;
    const int32_t s = player.isSmall ? -1 : 1;
    // Both directions use the same truncated third, so two toggles cancel while the video size
    // stays the same: a width of 640 gives 2 * 213 = 426 pixels, and one of 100 counts as 280 and
    // gives 186.
    player.homeRect.right += 2 * s * (std::max(player.videoWidth, kMinimumVideoWidth) / 3);
    player.homeRect.bottom += 2 * s * (player.videoHeight / 3);
}

}  // namespace

void TogglePlayPause() {
    player.isPlaying = !player.isPlaying;
    if (player.isPlaying) {
        if (player.mediaControl != nullptr) player.mediaControl->Run();
        SetWindowTextW(player.playButton, u"∥");
        ShowNote(u"Playing");
    } else {
        if (player.mediaControl != nullptr) player.mediaControl->Pause();
        SetWindowTextW(player.playButton, u"＞");
        ShowNote(u"Paused");
    }
}

// A mode that cannot be read counts as windowed, so the toggle switches full screen on.
LONG FullScreenMode() {
    // Uses videoWindow without a null test, so callers must make that test first.
    LONG mode = OAFALSE;
    if (FAILED(player.videoWindow->get_FullScreenMode(&mode))) mode = OAFALSE;
    return mode;
}

void ToggleFullScreen() {
    if (player.videoWindow == nullptr) return;
    player.videoWindow->put_FullScreenMode(FullScreenMode() == OAFALSE ? OATRUE : OAFALSE);
}

void EnterFullScreen() {
    if (player.videoWindow != nullptr && FullScreenMode() == OAFALSE) player.videoWindow->put_FullScreenMode(OATRUE);
}

void LeaveFullScreen() {
    if (player.videoWindow != nullptr && FullScreenMode() != OAFALSE) player.videoWindow->put_FullScreenMode(OAFALSE);
}

void SeekTo(double position) {
    if (player.mediaPosition != nullptr) player.mediaPosition->put_CurrentPosition(position);
    // The sound plays again from there, unless the position lies past its end; then it ends
    // again at once.
    player.audioEnded = false;
    NoteMediaPlayerSeek();
    BuildSeekNote(position, player.duration, &player.textBuffer);
    ShowNote(player.textBuffer.Data());
}

// A failed poll keeps the stored position, so steps between two ticks still add up.
void PollPosition() {
    REFTIME now = 0.0;
    if (player.mediaPosition != nullptr && SUCCEEDED(player.mediaPosition->get_CurrentPosition(&now))) {
        player.currentPosition = now;
    }
}

// Steps from the position polled now: the tick's is up to 100 ms old while playing.
void StepBy(double seconds) {
    PollPosition();
    player.currentPosition += seconds;
    SeekTo(player.currentPosition);
}

// Unmuting returns to the user's volume, not to full volume.
void ToggleMute() {
    player.isMuted = !player.isMuted;
    if (player.basicAudio != nullptr) player.basicAudio->put_Volume(PlayedVolume());
    if (player.isMuted) {
        ShowNote(u"Muted");
    } else {
        ShowVolume();
    }
    const HFONT font = player.isMuted ? player.smallFont : player.normalFont;
    SendMessageW(player.playButton, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    InvalidateRect(player.playButton, nullptr, TRUE);
    UpdateWindow(player.playButton);
}

LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (lParam != reinterpret_cast<LPARAM>(player.playButton)) return DefWindowProcW(window, message, wParam, lParam);
    TogglePlayPause();
    return 0;
}

LRESULT OnRButtonUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ToggleSize();
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnSysKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Other system keys must reach the default procedure, which for instance turns Alt+F4 into a
    // close.
    if (wParam != VK_RETURN) return DefWindowProcW(window, message, wParam, lParam);
    if (player.hasVideo) ToggleFullScreen();
    return 0;
}

LRESULT OnVScroll(WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            StepBy(-kLineStep);
            break;
        case SB_LINEDOWN:
            StepBy(kLineStep);
            break;
        case SB_PAGEUP:
            StepBy(-kPageStep);
            break;
        case SB_PAGEDOWN:
            StepBy(kPageStep);
            break;
        case SB_THUMBPOSITION:
            // The high word carries the thumb position only for thumb requests. Position 13107 in
            // a 100 s file seeks to 20 s. Drag tracking falls to the default case, so nothing
            // seeks until the release.
            SeekTo(HIWORD(wParam) * player.duration * kThumbScale);
            break;
        default:
            break;
    }
    return 0;
}
