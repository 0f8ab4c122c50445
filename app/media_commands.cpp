#include "app/media_commands.h"

#include "app/controls.h"
#include "app/player_state.h"
#include "app/volume.h"
#include "platform/session/media_commands.h"

namespace {

void PlayOrPause(bool play) {
    if (player.isPlaying != play) TogglePlayPause();
}

void GoTo(double position) {
    player.currentPosition = position;
    SeekTo(position);
}

}  // namespace

LRESULT OnMediaCommand(WPARAM command, LPARAM parameter) {
    const double seconds = static_cast<double>(parameter) / 1e6;
    switch (command) {
        case kPlayPause: TogglePlayPause(); break;
        case kPlay: PlayOrPause(true); break;
        case kPause: PlayOrPause(false); break;
        case kStop:
            PlayOrPause(false);
            GoTo(0.0);
            break;
        case kSeekBy: StepBy(seconds); break;
        case kSeekTo: GoTo(seconds); break;
        case kEnterFullScreen:
            if (player.hasVideo) EnterFullScreen();
            break;
        case kLeaveFullScreen: LeaveFullScreen(); break;
        case kSetVolume: SetVolumeNear(static_cast<LONG>(parameter)); break;
        default: break;
    }
    return 0;
}
