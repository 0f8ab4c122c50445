// A stand-in for the desktop's screen saver on the session bus: owns
// org.freedesktop.ScreenSaver, answers Inhibit with cookies 1, 2, … and UnInhibit with
// nothing, and writes one line per call to the file it is given:
//
//     Inhibit APPLICATION REASON COOKIE
//     UnInhibit COOKIE
//
// Usage: screen_saver_standin OUTPUT (with DBUS_SESSION_BUS_ADDRESS set). Runs until stopped;
// "ready" is the first line once the name is owned.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <cstdio>

namespace {

class ScreenSaver final : public QDBusVirtualObject {
public:
    explicit ScreenSaver(std::FILE* log) : log(log) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.ScreenSaver\">"
            "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"u\" direction=\"out\"/></method>"
            "<method name=\"UnInhibit\"><arg type=\"u\" direction=\"in\"/></method>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("Inhibit") && arguments.size() == 2) {
            const uint cookie = ++lastCookie;
            Record(QStringLiteral("Inhibit %1 %2 %3").arg(arguments[0].toString(), arguments[1].toString()).arg(cookie));
            connection.send(message.createReply(QVariant::fromValue(cookie)));
            return true;
        }
        if (message.member() == QLatin1String("UnInhibit") && arguments.size() == 1) {
            Record(QStringLiteral("UnInhibit %1").arg(arguments[0].toUInt()));
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    void Record(const QString& line) {
        std::fprintf(log, "%s\n", line.toUtf8().constData());
        std::fflush(log);
    }

private:
    std::FILE* log;
    uint lastCookie = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QCoreApplication application(argc, argv);
    std::FILE* log = std::fopen(argv[1], "w");
    if (log == nullptr) return 1;
    ScreenSaver screenSaver(log);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver) ||
        !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        return 1;
    }
    screenSaver.Record(QStringLiteral("ready"));
    return application.exec();
}
