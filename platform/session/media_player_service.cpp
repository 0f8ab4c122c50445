/*
 * Puts the player on the session bus and keeps what it has announced in step with the attached
 * window. Create registers the object and its name, Attach binds a window and graph as a new
 * track, and Detach lets go of them. Playback requests from the bus become messages posted to that
 * window. Refresh reads the graph and signals how it differs from the snapshot announced last.
 */
#include "platform/session/media_player_service.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "platform/crt/file_url.h"
#include "platform/crt/path_text.h"
#include "platform/session/mpris_player.h"
#include "platform/session/mpris_root.h"
#include "platform/session/session_connection.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/widget_host.h"

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");

QString FromWide(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QVariantMap MetadataOf(const PlayerGraph& graph, const QString& trackId, const std::string& pathBytes) {
    QVariantMap metadata;
    // The D-Bus types matter to clients: the track id has to go out as an object path, not a
    // string, and the length as a 64-bit integer.
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId)));
    metadata.insert(QStringLiteral("mpris:length"), QVariant::fromValue(static_cast<qlonglong>(graph.LengthUs())));
    metadata.insert(QStringLiteral("xesam:url"), QString::fromLatin1(FileUrlOf(pathBytes).c_str()));
    // Tags the graph does not give are left out rather than sent empty.
    if (!graph.Title().empty()) metadata.insert(QStringLiteral("xesam:title"), FromWide(graph.Title()));
    if (!graph.Author().empty()) metadata.insert(QStringLiteral("xesam:artist"), QStringList{FromWide(graph.Author())});
    if (!graph.Album().empty()) metadata.insert(QStringLiteral("xesam:album"), FromWide(graph.Album()));
    if (graph.TrackNumber() > 0) metadata.insert(QStringLiteral("xesam:trackNumber"), graph.TrackNumber());
    return metadata;
}

}  // namespace

std::unique_ptr<MediaPlayerService> MediaPlayerService::Create() {
    const std::optional<QDBusConnection> bus = SessionConnection();
    if (!bus) return nullptr;
    QDBusConnection connection = *bus;
    std::unique_ptr<MediaPlayerService> service(new MediaPlayerService(connection));
    // The object is registered before the name, so a client that sees the name appear already
    // finds the object behind it.
    if (!connection.registerObject(kObjectPath, service.get(), QDBusConnection::ExportAdaptors)) return nullptr;
    if (!connection.registerService(service->serviceName)) {
        connection.unregisterObject(kObjectPath);
        return nullptr;
    }
    return service;
}

// screenSaver is built from the connection member, which is declared before it; the parameter has
// been moved from by then.
MediaPlayerService::MediaPlayerService(QDBusConnection busConnection)
    : connection(std::move(busConnection)),
      serviceName(QStringLiteral("org.mpris.MediaPlayer2.lumora.instance%1").arg(getpid())),
      screenSaver(connection) {
    new MprisRoot(this);
    // The adaptor is a child of the service, which deletes it, so this pointer does not own it.
    playerInterface = new MprisPlayer(this);
}

// The body runs before the members and the child adaptors are destroyed, so the object leaves the
// bus while it is still whole.
MediaPlayerService::~MediaPlayerService() {
    connection.unregisterService(serviceName);
    connection.unregisterObject(kObjectPath);
}

// Each file is a track of its own, so that clients see the track change.
void MediaPlayerService::Attach(HWND newWindow, IGraphBuilder* newGraph, const std::string& pathBytes, bool next,
                                bool previous, PlayerVolume volume) {
    window = newWindow;
    graph = PlayerGraph(newGraph, volume);
    // The count runs on across files, so the same file played twice gets track/1 and then track/2,
    // and a SetPosition meant for the first is not applied to the second.
    trackId = QStringLiteral("/org/lumora/Lumora/track/%1").arg(++tracks);
    metadata = MetadataOf(graph, trackId, pathBytes);
    canGoNext = next;
    canGoPrevious = previous;
    stopped = false;
    AnnounceChanges(kPlayerInterface, {{QStringLiteral("Metadata"), metadata},
                                       {QStringLiteral("CanGoNext"), canGoNext},
                                       {QStringLiteral("CanGoPrevious"), canGoPrevious}});
    Refresh();
}

// What a request meant for this window asked stays unanswered: it would act on the next file.
void MediaPlayerService::Detach() {
    window = nullptr;
    // Nothing is announced here. The announced snapshot keeps the last file's state, and the
    // Refresh in the next Attach signals what differs from it.
    graph = PlayerGraph();
    filesToOpen.clear();
    screenSaver.Hold(false);
}

QString MediaPlayerService::PlaybackStatus() const { return StatusOf(graph.Read()); }

QString MediaPlayerService::StatusOf(const PlayerSnapshot& now) const {
    // A stop is a paused graph with the stopped flag set: paused alone gives "Paused", paused and
    // stopped gives "Stopped".
    return PlaybackStatusOf(now.running, now.paused && !stopped);
}

void MediaPlayerService::Post(MediaCommand command, qlonglong microseconds) {
    if (window != nullptr) PostMessageW(window, WM_MEDIACOMMAND, command, static_cast<LPARAM>(microseconds));
}

void MediaPlayerService::Close() {
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
}

void MediaPlayerService::Raise() {
    QWidget* widget = window != nullptr ? WidgetOfWindow(window) : nullptr;
    if (widget == nullptr) return;
    // Stacking and activation belong to the top-level window, which window() finds if the widget
    // is a child.
    widget->window()->raise();
    widget->window()->activateWindow();
}

void MediaPlayerService::Open(const std::string& pathBytes) {
    if (window == nullptr) return;
    // The path is queued before the message is posted, because the handler fetches it with
    // TakeFileToOpen; each kOpenFile stands for one queued path.
    filesToOpen.push_back(WideFromPathBytes(pathBytes));
    Post(kOpenFile);
}

void MediaPlayerService::Refuse(const QDBusMessage& call, QDBusError::ErrorType error, const QString& text) {
    // Marking the reply as delayed keeps Qt from sending the method's normal reply too, which
    // would answer the call twice.
    call.setDelayedReply(true);
    connection.send(call.createErrorReply(error, text));
}

bool MediaPlayerService::TakeFileToOpen(std::u16string* path) {
    if (filesToOpen.empty()) return false;
    *path = std::move(filesToOpen.front());
    filesToOpen.pop_front();
    return true;
}

void MediaPlayerService::Refresh() {
    // One snapshot serves the whole pass, so the status, volume and position announced belong to
    // the same moment.
    const PlayerSnapshot now = graph.Read();
    // Must come before StatusOf. Running again ends a stop, so a later pause is reported as
    // "Paused" and not "Stopped".
    if (now.running) stopped = false;
    QVariantMap player;
    const QString status = StatusOf(now);
    if (status != announcedStatus) player.insert(QStringLiteral("PlaybackStatus"), status);
    if (now.volume != announced.volume) player.insert(QStringLiteral("Volume"), now.volume);
    AnnounceChanges(kPlayerInterface, player);
    // A PropertiesChanged signal names one interface, and Fullscreen belongs to the root
    // interface, so it needs a signal of its own.
    if (now.fullScreen != announced.fullScreen) {
        AnnounceChanges(kRootInterface, {{QStringLiteral("Fullscreen"), now.fullScreen}});
    }
    // Clients advance the position by themselves while playing, so a jump has to be signalled to
    // them.
    if (seeked) Q_EMIT playerInterface->Seeked(now.positionUs);
    seeked = false;
    announced = now;
    announcedStatus = status;
    // A paused video or a file with sound alone lets the screen sleep.
    screenSaver.Hold(graph.HasVideo() && now.running);
}

// Attach rebuilds the metadata without a language, so this has to be called after it for each
// file.
void MediaPlayerService::SetLanguage(const WCHAR* language) {
    const QString text = QString::fromUtf16(language);
    const QString key = QStringLiteral("xesam:language");
    // A missing key reads as an empty string, so a file without a language causes no signal.
    if (metadata.value(key).toString() == text) return;
    if (text.isEmpty()) {
        metadata.remove(key);
    } else {
        metadata.insert(key, text);
    }
    AnnounceChanges(kPlayerInterface, {{QStringLiteral("Metadata"), metadata}});
}

void MediaPlayerService::AnnounceChanges(const QString& interfaceName, const QVariantMap& changed) {
    // Refresh passes an empty map when neither status nor volume changed.
    if (changed.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The empty list is where properties changed without a value would be named; here the values
    // are sent along.
    signal << interfaceName << changed << QStringList();
    connection.send(signal);
}
