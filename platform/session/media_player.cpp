#include "platform/session/media_player.h"

#include <memory>

#include "platform/crt/path_text.h"
#include "platform/session/media_player_service.h"

namespace {

std::unique_ptr<MediaPlayerService>& Published() {
    static std::unique_ptr<MediaPlayerService> service;
    return service;
}

}  // namespace

void PublishMediaPlayer(HWND mainWindow, IGraphBuilder* graph, const WCHAR* mediaPath, const bool* muted) {
    Published() = MediaPlayerService::Create(mainWindow, graph, PathBytesFromWide(mediaPath), muted);
}

void RefreshMediaPlayer() {
    if (Published()) Published()->Refresh();
}

void NoteMediaPlayerSeek() {
    if (Published()) Published()->NoteSeek();
}

void WithdrawMediaPlayer() { Published().reset(); }
