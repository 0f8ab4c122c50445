// Keeps the screen awake: an inhibition of the desktop's screen saver on the session bus
// (org.freedesktop.ScreenSaver Inhibit and UnInhibit) and the X server's own screen saver
// and power saving suspended (the screensaver extension's suspend request).
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <optional>

class ScreenSaverInhibitor {
public:
    // Calls go out on `connection`, without waiting for their replies. GUI thread, as every
    // member.
    explicit ScreenSaverInhibitor(QDBusConnection connection);
    // Releases what is held.
    ~ScreenSaverInhibitor();
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    // Holds the screen awake, or lets it sleep; repeating the same wish does nothing.
    void Hold(bool awake);

private:
    void Inhibit();
    void UnInhibit(uint32_t cookie);
    void SuspendXScreenSaver(bool suspend);

    QDBusConnection connection;
    // Holds the calls awaiting replies: those that arrive after the inhibitor has gone reach
    // nobody, and the screen saver ends an inhibition by itself when the process leaves the bus.
    QObject replies;
    bool held = false;
    // How many Inhibit calls await their cookies, and the cookie of the inhibition in force.
    int pendingReplies = 0;
    std::optional<uint32_t> cookie;
};
