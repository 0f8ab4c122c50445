// The player on the session bus: org.mpris.MediaPlayer2.lumora.instance<pid> with the
// MPRIS object at /org/mpris/MediaPlayer2, and the screen kept awake while a video plays.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <string>

#include "platform/session/media_commands.h"
#include "platform/session/player_graph.h"
#include "platform/session/screen_saver_inhibitor.h"
#include "platform/win32/base/types.h"

class MprisPlayer;

class MediaPlayerService final : public QObject {
public:
    // Null when there is no session bus or the name cannot be had. The service keeps
    // references of its own on the graph's interfaces until it goes; `window` must outlive
    // it. GUI thread, as every member.
    static std::unique_ptr<MediaPlayerService> Create(HWND window, IGraphBuilder* graph, const std::string& pathBytes);
    // Leaves the bus and lets the screen sleep again.
    ~MediaPlayerService() override;

    const PlayerGraph& Graph() const { return graph; }
    QVariantMap Metadata() const { return metadata; }
    QString TrackId() const;
    // Posts the request to the main window.
    void Post(MediaCommand command, qlonglong microseconds = 0);
    // Closes the main window as the user would.
    void Close();
    void Raise();

    // After the window has handled a message: announces what changed since the last time
    // (status, volume, full screen, and a seek), and holds the screen saver off while a
    // video runs.
    void Refresh();
    // The position has been set: the next Refresh announces it.
    void NoteSeek() { seeked = true; }
    // The language of the sound track that plays (terminated), into the metadata; announced
    // when it changed.
    void SetLanguage(const WCHAR* language);

private:
    MediaPlayerService(HWND window, IGraphBuilder* graph, const std::string& pathBytes, QDBusConnection connection);
    void AnnounceChanges(const QString& interfaceName, const QVariantMap& changed);

    HWND window;
    PlayerGraph graph;
    QVariantMap metadata;
    QDBusConnection connection;
    QString serviceName;
    MprisPlayer* playerInterface = nullptr;
    ScreenSaverInhibitor screenSaver;
    PlayerSnapshot announced;
    bool seeked = false;
};
