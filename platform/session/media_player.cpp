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

void PublishMediaPlayer(HWND mainWindow, IGraphBuilder* graph, const WCHAR* mediaPath) {
    Published() = MediaPlayerService::Create(mainWindow, graph, PathBytesFromWide(mediaPath));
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

void WithdrawMediaPlayer() { Published().reset(); }
