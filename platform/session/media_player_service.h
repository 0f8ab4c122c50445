// The player on the session bus: org.mpris.MediaPlayer2.lumora.instance<pid> with the
// MPRIS object at /org/mpris/MediaPlayer2 for the whole run, each file's window attached to it
// as a track of its own, and the screen kept awake while a video plays.
#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <deque>
#include <memory>
#include <string>

#include "platform/session/media_commands.h"
#include "platform/session/player_graph.h"
#include "platform/session/screen_saver_inhibitor.h"
#include "platform/win32/base/types.h"

class MprisPlayer;

class MediaPlayerService final : public QObject {
public:
    // Null when there is no session bus or the name cannot be had. Nothing is attached yet.
    // GUI thread, as every member.
    static std::unique_ptr<MediaPlayerService> Create();
    // Leaves the bus and lets the screen sleep again.
    ~MediaPlayerService() override;

    // The window of the next file and its graph, on whose interfaces the service keeps
    // references of its own until Detach, and the player's volume; `window` must outlive the
    // attachment. Announces the new track.
    void Attach(HWND window, IGraphBuilder* graph, const std::string& pathBytes, bool canGoNext, bool canGoPrevious,
                PlayerVolume volume);
    // Lets go of the window and its graph; requests from the bus do nothing until the next
    // Attach.
    void Detach();

    const PlayerGraph& Graph() const { return graph; }
    QVariantMap Metadata() const { return metadata; }
    const QString& TrackId() const { return trackId; }
    bool CanGoNext() const { return canGoNext; }
    bool CanGoPrevious() const { return canGoPrevious; }
    // "Playing", "Paused", or "Stopped" (also after a stop, until playback runs again).
    QString PlaybackStatus() const;
    // Posts the request to the main window.
    void Post(MediaCommand command, qlonglong microseconds = 0);
    // Closes the main window as the user would.
    void Close();
    void Raise();
    // Asks the window to play the file at `pathBytes` at once.
    void Open(const std::string& pathBytes);
    // Answers the method call with an error instead of its reply.
    void Refuse(const QDBusMessage& call, QDBusError::ErrorType error, const QString& text);
    // The oldest file Open asked for that the window has not taken.
    bool TakeFileToOpen(std::u16string* path);

    // After the window has handled a message: announces what changed since the last time
    // (status, volume, full screen, and a seek), and holds the screen saver off while a
    // video runs.
    void Refresh();
    // The position has been set: the next Refresh announces it.
    void NoteSeek() { seeked = true; }
    // The language of the sound track that plays (terminated), into the metadata; announced
    // when it changed.
    void SetLanguage(const WCHAR* language);
    // Playback has stopped; the next Refresh announces it.
    void NoteStop() { stopped = true; }

private:
    explicit MediaPlayerService(QDBusConnection connection);
    QString StatusOf(const PlayerSnapshot& now) const;
    void AnnounceChanges(const QString& interfaceName, const QVariantMap& changed);

    HWND window = nullptr;
    PlayerGraph graph;
    QVariantMap metadata;
    QString trackId;
    int tracks = 0;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool stopped = false;
    std::deque<std::u16string> filesToOpen;
    QDBusConnection connection;
    QString serviceName;
    MprisPlayer* playerInterface = nullptr;
    ScreenSaverInhibitor screenSaver;
    PlayerSnapshot announced;
    QString announcedStatus;
    bool seeked = false;
};
