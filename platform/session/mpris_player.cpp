/*
 * Serves the MPRIS player interface on behalf of the service that owns it. Properties are read
 * from the service or from a fresh snapshot of its graph. Methods check their arguments where
 * needed and hand the request on to be posted to the window, so a call can return before it has
 * taken effect.
 */
#include "platform/session/mpris_player.h"

#include <QStringList>
#include <string>

#include "platform/crt/file_url.h"

#include "platform/session/media_commands.h"
#include "platform/session/media_player_service.h"
#include "platform/session/volume_scale.h"

QString PlaybackStatusOf(bool running, bool paused) {
    if (running) return QStringLiteral("Playing");
    return paused ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

MprisPlayer::MprisPlayer(MediaPlayerService* service) : QDBusAbstractAdaptor(service), service(service) {}

QString MprisPlayer::PlaybackStatus() const { return service->PlaybackStatus(); }

QVariantMap MprisPlayer::Metadata() const { return service->Metadata(); }

double MprisPlayer::Volume() const { return service->Graph().Read().volume; }

void MprisPlayer::SetVolume(double volume) {
    LONG level = 0;
    // The bus gives an amplitude, the command takes hundredths of a decibel. A value that cannot
    // be converted is ignored.
    if (VolumeOfAmplitude(volume, &level)) service->Post(kSetVolume, level);
}

qlonglong MprisPlayer::Position() const { return service->Graph().Read().positionUs; }

void MprisPlayer::Play() { service->Post(kPlay); }

void MprisPlayer::Pause() { service->Post(kPause); }

void MprisPlayer::PlayPause() { service->Post(kPlayPause); }

void MprisPlayer::Stop() { service->Post(kStop); }

bool MprisPlayer::CanGoNext() const { return service->CanGoNext(); }

bool MprisPlayer::CanGoPrevious() const { return service->CanGoPrevious(); }

void MprisPlayer::Next() { service->Post(kNext); }

void MprisPlayer::Previous() { service->Post(kPrevious); }

void MprisPlayer::OpenUri(const QString& Uri, const QDBusMessage& call) {
    // URL schemes ignore case, so "FILE:" passes too. Testing the scheme first gives other schemes
    // a different error from a malformed file URL.
    if (!Uri.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        service->Refuse(call, QDBusError::NotSupported, QStringLiteral("Only file: URIs can be opened"));
        return;
    }
    std::string path;
    if (!PathOfFileUrl(Uri.toUtf8().toStdString(), &path)) {
        service->Refuse(call, QDBusError::InvalidArgs, QStringLiteral("The URI does not name a local file"));
        return;
    }
    service->Open(path);
}

// The offset is signed: -5000000 asks for five seconds back.
void MprisPlayer::Seek(qlonglong Offset) { service->Post(kSeekBy, Offset); }

void MprisPlayer::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    // A request for another track is dropped silently, as the track may have changed while it was
    // under way. The end itself is allowed: with a length of 10000000, that position passes and
    // 10000001 does not.
    if (TrackId.path() != service->TrackId() || Position < 0 || Position > service->Graph().LengthUs()) return;
    service->Post(kSeekTo, Position);
}
