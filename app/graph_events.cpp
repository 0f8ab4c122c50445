/*
 * Drains the graph's event queue when the window is notified, turning each event into an action on
 * the window or a flag in `player`.
 */
#include "app/graph_events.h"

#include "app/full_screen_exit.h"
#include "app/player_state.h"
#include "app/queue_controls.h"
#include "app/unplayable_file.h"
#include "platform/dshow/event_codes.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/windows/message_loop.h"

LRESULT OnGraphEvent() {
    if (player.mediaEvents == nullptr) return 0;
    LONG code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    // The timeout of 0 makes GetEvent fail at once when the queue is empty, which ends the loop.
    while (SUCCEEDED(player.mediaEvents->GetEvent(&code, &param1, &param2, 0))) {
        if (code == EC_COMPLETE) {
            ReportUndecodedSound();
            EndFile(player.mainWindow);
        }
        if (code == EC_USERABORT) PostMessageW(player.mainWindow, WM_CLOSE, 0, 0);
        if (code == EC_FULLSCREEN_LOST) FitWindowAfterFullScreen();
        if (code == EC_SOUND_ENDED) player.audioEnded = true;
        player.mediaEvents->FreeEventParams(code, param1, param2);
    }
    return 0;
}
