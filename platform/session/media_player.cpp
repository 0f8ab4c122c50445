/*
 * Holds the process's one MediaPlayerService and forwards calls to it. The service is made when a
 * file is published and lives until WithdrawMediaPlayer; while there is none, the other calls do
 * nothing.
 */
#include "platform/session/media_player.h"

#include <memory>

#include "platform/crt/path_text.h"
#include "platform/session/media_player_service.h"

namespace {

// Returned by reference so that callers can fill and reset the pointer itself.
std::unique_ptr<MediaPlayerService>& Published() {
    static std::unique_ptr<MediaPlayerService> service;
    return service;
}

}  // namespace

void PublishMediaPlayer(HWND mainWindow, IGraphBuilder* graph, const WCHAR* mediaPath, bool canGoNext,
                        bool canGoPrevious, PlayerVolume volume) {
    // A failed Create leaves the pointer null, so publishing the next file tries again.
    if (!Published()) Published() = MediaPlayerService::Create();
    if (Published()) Published()->Attach(mainWindow, graph, PathBytesFromWide(mediaPath), canGoNext, canGoPrevious, volume);
}

void RefreshMediaPlayer() {
    if (Published()) Published()->Refresh();
}

void NoteMediaPlayerSeek() {
    if (Published()) Published()->NoteSeek();
}

void NoteMediaPlayerLanguage(const WCHAR* language) {
    if (Published()) Published()->SetLanguage(language);
}

void NoteMediaPlayerStop() {
    if (Published()) Published()->NoteStop();
}

void WithdrawMediaWindow() {
    if (Published()) Published()->Detach();
}

void WithdrawMediaPlayer() { Published().reset(); }

bool TakeFileToOpen(std::u16string* path) { return Published() && Published()->TakeFileToOpen(path); }
