/*
 * Describes the application on the bus from constants, build-time macros and the graph, and hands
 * quit, raise and full-screen requests to the service. Full screen is tied to the graph having
 * video, for the capability and the setter alike.
 */
#include "platform/session/mpris_root.h"

#include "platform/session/media_commands.h"
#include "platform/session/media_player_service.h"

MprisRoot::MprisRoot(MediaPlayerService* service) : QDBusAbstractAdaptor(service), service(service) {}

bool MprisRoot::CanSetFullscreen() const { return service->Graph().HasVideo(); }

bool MprisRoot::Fullscreen() const { return service->Graph().Read().fullScreen; }

void MprisRoot::SetFullscreen(bool fullScreen) {
    // Without video the request is dropped, in line with CanSetFullscreen.
    if (service->Graph().HasVideo()) service->Post(fullScreen ? kEnterFullScreen : kLeaveFullScreen);
}

QString MprisRoot::Identity() const { return QStringLiteral("Lumora"); }

QString MprisRoot::DesktopEntry() const { return QStringLiteral(LUMORA_APP_ID); }

QStringList MprisRoot::SupportedUriSchemes() const { return {QStringLiteral("file")}; }

QStringList MprisRoot::SupportedMimeTypes() const {
    // Skipping empty parts keeps a trailing or doubled comma from adding an empty type.
    return QStringLiteral(LUMORA_MIME_TYPES).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void MprisRoot::Quit() { service->Close(); }

void MprisRoot::Raise() { service->Raise(); }
