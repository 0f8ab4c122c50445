#include "platform/session/mpris_player.h"

#include <QStringList>

#include "platform/session/media_commands.h"
#include "platform/session/media_player_service.h"
#include "platform/session/volume_scale.h"

QString PlaybackStatusOf(bool running, bool paused) {
    if (running) return QStringLiteral("Playing");
    return paused ? QStringLiteral("Paused") : QStringLiteral("Stopped");
}

MprisPlayer::MprisPlayer(MediaPlayerService* service) : QDBusAbstractAdaptor(service), service(service) {}

QString MprisPlayer::PlaybackStatus() const {
    const PlayerSnapshot now = service->Graph().Read();
    return PlaybackStatusOf(now.running, now.paused);
}

QVariantMap MprisPlayer::Metadata() const { return service->Metadata(); }

double MprisPlayer::Volume() const { return service->Graph().Read().volume; }

void MprisPlayer::SetVolume(double volume) {
    LONG level = 0;
    if (VolumeOfAmplitude(volume, &level)) service->Post(kSetVolume, level);
}

qlonglong MprisPlayer::Position() const { return service->Graph().Read().positionUs; }

void MprisPlayer::Play() { service->Post(kPlay); }

void MprisPlayer::Pause() { service->Post(kPause); }

void MprisPlayer::PlayPause() { service->Post(kPlayPause); }

void MprisPlayer::Stop() { service->Post(kStop); }

void MprisPlayer::Seek(qlonglong Offset) { service->Post(kSeekBy, Offset); }

void MprisPlayer::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    if (TrackId.path() != service->TrackId() || Position < 0 || Position > service->Graph().LengthUs()) return;
    service->Post(kSeekTo, Position);
}
