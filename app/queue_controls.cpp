/*
 * Changes files by first recording in the queue what comes next and then posting WM_CLOSE to the
 * window. The message is posted, not sent, so the handler that asked for the move can return
 * before the window closes.
 */
#include "app/queue_controls.h"

#include <utility>

#include "app/controls.h"
#include "app/long_seeks.h"
#include "app/player_state.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/shell/drop_files.h"
#include "platform/win32/windows/message_loop.h"

namespace {

constexpr double kRestartAfter = 5.0;

void CloseForNextFile() { PostMessageW(player.mainWindow, WM_CLOSE, 0, 0); }

}  // namespace

void EndFile(HWND window) {
    player.queue.PlayNextWhenClosed();
    PostMessageW(window, WM_CLOSE, 0, 0);
}

void GoToNextFile() {
    if (!player.queue.HasNext()) return;
    player.queue.PlayNextWhenClosed();
    CloseForNextFile();
}

void GoToPreviousFile() {
    PollPosition();
    // The comparison is strict: at exactly 5.0 s it still goes to the previous file, at 5.1 s back
    // to the start.
    if (player.currentPosition > kRestartAfter) {
        SeekToStart();
        return;
    }
    if (player.queue.PlayPreviousWhenClosed()) CloseForNextFile();
}

void PlayFilesNow(std::vector<WideText> paths) {
    // An empty list must neither drop the rest of the queue nor close the window.
    if (paths.empty()) return;
    player.queue.ReplaceRest(std::move(paths));
    CloseForNextFile();
}

void PlayFileNext(WideText path) {
    player.queue.InsertNext(std::move(path));
    CloseForNextFile();
}

LRESULT OnDropFiles(WPARAM drop) {
    const auto files = reinterpret_cast<HDROP>(drop);
    std::vector<WideText> paths;
    const UINT count = DragQueryFileW(files, kDropFileCount, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(files, i, nullptr, 0);
        WideText path;
        // Indexing past the end grows the text: room for the name and its terminator.
        path[static_cast<int32_t>(length)] = 0;
        // The length asked for above leaves out the terminator, but the buffer size given here
        // must include it.
        DragQueryFileW(files, i, &path[0], length + 1);
        paths.push_back(std::move(path));
    }
    DragFinish(files);
    PlayFilesNow(std::move(paths));
    return 0;
}
