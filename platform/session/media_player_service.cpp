#include "platform/session/media_player_service.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "platform/session/file_url.h"
#include "platform/session/mpris_player.h"
#include "platform/session/mpris_root.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/widget_host.h"

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");

// Only a bus that is there: with none named, libdbus would start one for the display.
bool SessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != 0) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

QString FromWide(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QVariantMap MetadataOf(const PlayerGraph& graph, const QString& trackId, const std::string& pathBytes) {
    QVariantMap metadata;
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId)));
    metadata.insert(QStringLiteral("mpris:length"), QVariant::fromValue(static_cast<qlonglong>(graph.LengthUs())));
    metadata.insert(QStringLiteral("xesam:url"), QString::fromLatin1(FileUrlOf(pathBytes).c_str()));
    if (!graph.Title().empty()) metadata.insert(QStringLiteral("xesam:title"), FromWide(graph.Title()));
    if (!graph.Author().empty()) metadata.insert(QStringLiteral("xesam:artist"), QStringList{FromWide(graph.Author())});
    return metadata;
}

}  // namespace

std::unique_ptr<MediaPlayerService> MediaPlayerService::Create(HWND window, IGraphBuilder* graph,
                                                               const std::string& pathBytes) {
    if (!SessionBusNamed()) return nullptr;
    QDBusConnection connection = QDBusConnection::sessionBus();
    if (!connection.isConnected()) return nullptr;
    std::unique_ptr<MediaPlayerService> service(new MediaPlayerService(window, graph, pathBytes, connection));
    if (!connection.registerObject(kObjectPath, service.get(), QDBusConnection::ExportAdaptors)) return nullptr;
    if (!connection.registerService(service->serviceName)) {
        connection.unregisterObject(kObjectPath);
        return nullptr;
    }
    service->Refresh();
    return service;
}

MediaPlayerService::MediaPlayerService(HWND window, IGraphBuilder* playerGraph, const std::string& pathBytes,
                                       QDBusConnection busConnection)
    : window(window),
      graph(playerGraph),
      connection(std::move(busConnection)),
      serviceName(QStringLiteral("org.mpris.MediaPlayer2.lumora.instance%1").arg(getpid())),
      screenSaver(connection) {
    metadata = MetadataOf(graph, TrackId(), pathBytes);
    new MprisRoot(this);
    playerInterface = new MprisPlayer(this);
}

MediaPlayerService::~MediaPlayerService() {
    connection.unregisterService(serviceName);
    connection.unregisterObject(kObjectPath);
}

QString MediaPlayerService::TrackId() const { return QStringLiteral("/org/lumora/Lumora/track/1"); }

void MediaPlayerService::Post(MediaCommand command, qlonglong microseconds) {
    PostMessageW(window, WM_MEDIACOMMAND, command, static_cast<LPARAM>(microseconds));
}

void MediaPlayerService::Close() { PostMessageW(window, WM_CLOSE, 0, 0); }

void MediaPlayerService::Raise() {
    QWidget* widget = WidgetOfWindow(window);
    if (widget == nullptr) return;
    widget->window()->raise();
    widget->window()->activateWindow();
}

void MediaPlayerService::Refresh() {
    const PlayerSnapshot now = graph.Read();
    QVariantMap player;
    if (now.running != announced.running || now.paused != announced.paused) {
        player.insert(QStringLiteral("PlaybackStatus"), PlaybackStatusOf(now.running, now.paused));
    }
    if (now.muted != announced.muted) player.insert(QStringLiteral("Volume"), now.muted ? 0.0 : 1.0);
    AnnounceChanges(kPlayerInterface, player);
    if (now.fullScreen != announced.fullScreen) {
        AnnounceChanges(kRootInterface, {{QStringLiteral("Fullscreen"), now.fullScreen}});
    }
    if (seeked) Q_EMIT playerInterface->Seeked(now.positionUs);
    seeked = false;
    announced = now;
    screenSaver.Hold(graph.HasVideo() && now.running);
}

void MediaPlayerService::SetLanguage(const WCHAR* language) {
    const QString text = QString::fromUtf16(language);
    const QString key = QStringLiteral("xesam:language");
    if (metadata.value(key).toString() == text) return;
    if (text.isEmpty()) {
        metadata.remove(key);
    } else {
        metadata.insert(key, text);
    }
    AnnounceChanges(kPlayerInterface, {{QStringLiteral("Metadata"), metadata}});
}

void MediaPlayerService::AnnounceChanges(const QString& interfaceName, const QVariantMap& changed) {
    if (changed.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interfaceName << changed << QStringList();
    connection.send(signal);
}
