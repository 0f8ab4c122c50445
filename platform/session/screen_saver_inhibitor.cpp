/*
 * Drives two mechanisms from one wish: the X server's suspension switches at once, while the bus
 * inhibition exists only when a reply brings its cookie. Hold records the wish, and the reply
 * handler compares the cookie with the wish as it then stands.
 */
#include "platform/session/screen_saver_inhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <xcb/screensaver.h>

#include "platform/win32/x11/x_connection.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The service name doubles as the interface name in these calls.
QDBusMessage ScreenSaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection busConnection) : connection(std::move(busConnection)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() { Hold(false); }

void ScreenSaverInhibitor::Hold(bool awake) {
    // The X server counts suspensions, so a repeated request would need an equal number of
    // releases.
    if (awake == held) return;
    held = awake;
    SuspendXScreenSaver(awake);
    if (awake) {
        // A call still in flight will bring a cookie for the renewed wish: on, off, on before the
        // reply sends one Inhibit, not two.
        if (!cookie && pendingReplies == 0) Inhibit();
        return;
    }
    if (cookie) UnInhibit(*cookie);
    cookie.reset();
}

// The reply may come after the wish has changed: a cookie nobody wants any more is handed
// back at once.
void ScreenSaverInhibitor::Inhibit() {
    QDBusMessage call = ScreenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Lumora") << QStringLiteral("Playing a video");
    ++pendingReplies;
    // Being a child of `replies`, the watcher dies with the inhibitor, so the handler cannot run
    // with a dangling `this`.
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), &replies);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &replies, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // Counted down before the error check; otherwise one failed call would block every later
        // Inhibit.
        --pendingReplies;
        const QDBusPendingReply<uint32_t> reply = *finished;
        if (reply.isError()) return;
        if (held && !cookie) {
            cookie = reply.value();
        } else {
            UnInhibit(reply.value());
        }
    });
}

void ScreenSaverInhibitor::UnInhibit(uint32_t inhibition) {
    QDBusMessage call = ScreenSaverCall(QStringLiteral("UnInhibit"));
    call << inhibition;
    connection.send(call);
}

void ScreenSaverInhibitor::SuspendXScreenSaver(bool suspend) {
    XConnection* display = XConnection::Get();
    if (display == nullptr) return;
    xcb_screensaver_suspend(display->Raw(), suspend ? 1 : 0);
    // xcb buffers requests, so without the flush this one could wait there indefinitely.
    xcb_flush(display->Raw());
}
