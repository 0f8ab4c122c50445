/*
 * Turns a command and its parameter into calls of the functions behind the window's own controls.
 * Requests for a definite state or position are first fitted to what those functions offer, a
 * toggle and a seek.
 */
#include "app/media_commands.h"

#include <string>
#include <utility>

#include "app/controls.h"
#include "app/player_state.h"
#include "app/queue_controls.h"
#include "app/volume.h"
#include "platform/session/media_commands.h"
#include "platform/session/media_player.h"

namespace {

// The button only toggles, so a request for the state already held must do nothing; a second Play
// would otherwise pause.
void PlayOrPause(bool play) {
    if (player.isPlaying != play) TogglePlayPause();
}

// The target is stored at once, so whatever reads the position before the timer's next poll
// already sees it.
void GoTo(double position) {
    player.currentPosition = position;
    SeekTo(position);
}

void Stop() {
    PlayOrPause(false);
    GoTo(0.0);
    NoteMediaPlayerStop();
}

void OpenFile() {
    std::u16string path;
    if (!TakeFileToOpen(&path)) return;
    WideText entry;
    entry.Append(path.data(), static_cast<int32_t>(path.size()));
    // The terminator counts as part of a queue entry: a path of 10 characters makes an entry of
    // 11.
    entry.Append(0);
    PlayFileNext(std::move(entry));
}

}  // namespace

LRESULT OnMediaCommand(WPARAM command, LPARAM parameter) {
    // Only the two seeks use this. 1500000 becomes 1.5 s, and the sign is kept, so -5000000
    // becomes -5.0 s.
    const double seconds = static_cast<double>(parameter) / 1e6;
    switch (command) {
        case kPlayPause: TogglePlayPause(); break;
        case kPlay: PlayOrPause(true); break;
        case kPause: PlayOrPause(false); break;
        case kStop: Stop(); break;
        case kSeekBy: StepBy(seconds); break;
        case kSeekTo: GoTo(seconds); break;
        case kEnterFullScreen:
            if (player.hasVideo) EnterFullScreen();
            break;
        case kLeaveFullScreen: LeaveFullScreen(); break;
        case kSetVolume: SetVolumeNear(static_cast<LONG>(parameter)); break;
        case kNext: GoToNextFile(); break;
        case kPrevious: GoToPreviousFile(); break;
        case kOpenFile: OpenFile(); break;
        default: break;
    }
    return 0;
}
