// org.mpris.MediaPlayer2.Player on the player's bus object: the file playing as the track,
// its state read from the graph and every request posted to the main window, so that the
// button, the mute font, the position text and the scroll bar agree with what the bus says.
// Next and Previous move through the queue of the run as `>` and `<` do.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

class MediaPlayerService;

class MprisPlayer final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanControl)
    Q_PROPERTY(bool CanPause READ CanControl)
    Q_PROPERTY(bool CanSeek READ CanControl)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    // The adaptor belongs to `service`, which outlives it. GUI thread, as every member.
    explicit MprisPlayer(MediaPlayerService* service);

    QString PlaybackStatus() const;
    double Rate() const { return 1.0; }
    QVariantMap Metadata() const;
    // The amplitude of the player's volume, 0.0 while muted.
    double Volume() const;
    // The player takes the volume step nearest the amplitude (0.0 is silence, not mute),
    // clamped to 0.0 .. 1.0; NaN is ignored.
    void SetVolume(double volume);
    qlonglong Position() const;
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Play();
    void Pause();
    void PlayPause();
    // Pauses and goes to the start; the status is "Stopped" until playback runs again.
    void Stop();
    void Seek(qlonglong Offset);
    // Only for the one track, and only within it.
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    // Nothing where CanGoNext says there is no next file; Previous later than 5 s into a file
    // goes back to its start.
    void Next();
    void Previous();
    // A local file (a file: URI, as SupportedUriSchemes says) plays at once, the rest of the
    // queue after it; any other URI is refused with a D-Bus error in reply to `call`.
    void OpenUri(const QString& Uri, const QDBusMessage& call);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    MediaPlayerService* service;
};

// The status text of a snapshot's state.
QString PlaybackStatusOf(bool running, bool paused);
