// A stand-in for the desktop portal's file chooser on the session bus: owns
// org.freedesktop.portal.Desktop, answers FileChooser.OpenFile with the request's object path
// and then that request's Response: the URIs it was given as chosen, or a cancel. Writes one
// line per call to the file it is given:
//
//     OpenFile TITLE multiple=true|false filters=N
//
// Usage: file_chooser_standin OUTPUT (cancel | URI...) (with DBUS_SESSION_BUS_ADDRESS set).
// Runs until stopped; "ready" is the first line once the name is owned.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {

// Response codes of the portal's Request interface; they must stay uint, because Response carries
// its code as a D-Bus "u".
constexpr uint kChosen = 0;
constexpr uint kCancelled = 1;

// A virtual object is handed the raw messages for its path, so OpenFile is matched and answered by
// hand, with no Q_OBJECT or adaptor.
class FileChooser final : public QDBusVirtualObject {
public:
    // The log stays the caller's and is not closed here; `uris` is left unread when `cancel` is
    // set.
    FileChooser(std::FILE* log, QStringList uris, bool cancel) : log(log), uris(std::move(uris)), cancel(cancel) {}

    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.portal.FileChooser\">"
            "<method name=\"OpenFile\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"a{sv}\" direction=\"in\"/><arg type=\"o\" direction=\"out\"/></method>"
            "</interface>");
    }

    // False tells Qt D-Bus that the call was not handled. The first argument, the parent window,
    // is ignored; the title is the second.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QList<QVariant> arguments = message.arguments();
        if (message.member() != QLatin1String("OpenFile") || arguments.size() != 3) return false;
        // A nested a{sv} arrives as a QDBusArgument still to be demarshalled, hence the cast.
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments[2]);
        // An option left out reads as an invalid QVariant, so it is logged as multiple=false or
        // filters=0.
        Record(QStringLiteral("OpenFile %1 multiple=%2 filters=%3")
                   .arg(arguments[1].toString(), options.value(QStringLiteral("multiple")).toBool() ? "true" : "false")
                   .arg(FilterCount(options.value(QStringLiteral("filters")))));
        // The request path is built from the caller's unique name and token, so a caller can work
        // it out and listen before it calls: ":1.42" with token "t7" ends in request/1_42/t7.
        QString sender = message.service();
        sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                 .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        // The reply goes first and Response waits for the next turn of the event loop. The lambda
        // holds its own copy of the connection, as the reference belongs to this call.
        QDBusConnection bus = connection;
        QTimer::singleShot(0, [this, bus, path]() mutable { Respond(bus, path); });
        return true;
    }

    // Flushed at each line, so that a test can read the log while this process still runs.
    void Record(const QString& line) {
        std::fprintf(log, "%s\n", line.toUtf8().constData());
        std::fflush(log);
    }

private:
    // Walks the a(sa(us)) value to its end, since a filter is passed only by reading its name and
    // all its patterns. Two filters with three patterns each give 2.
    static int FilterCount(const QVariant& filters) {
        if (!filters.canConvert<QDBusArgument>()) return 0;
        // Const matters: the const overloads of beginArray and beginStructure read, the others
        // write.
        const QDBusArgument argument = filters.value<QDBusArgument>();
        int count = 0;
        argument.beginArray();
        while (!argument.atEnd()) {
            QString name;
            argument.beginStructure();
            argument >> name;
            argument.beginArray();
            while (!argument.atEnd()) {
                uint kind = 0;
                QString pattern;
                argument.beginStructure();
                argument >> kind >> pattern;
                argument.endStructure();
            }
            argument.endArray();
            argument.endStructure();
            ++count;
        }
        argument.endArray();
        return count;
    }

    void Respond(QDBusConnection& bus, const QString& path) {
        QDBusMessage response =
            QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        if (!cancel) results.insert(QStringLiteral("uris"), uris);
        // A cancel still sends the results map, but empty.
        response << (cancel ? kCancelled : kChosen) << results;
        bus.send(response);
    }

    std::FILE* log;
    QStringList uris;
    bool cancel;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    QCoreApplication application(argc, argv);
    std::FILE* log = std::fopen(argv[1], "w");
    if (log == nullptr) return 1;
    QStringList uris;
    for (int i = 2; i < argc; ++i) uris << QString::fromUtf8(argv[i]);
    // Only a lone "cancel" cancels; beside another argument it is taken as a URI.
    const bool cancel = uris == QStringList{QStringLiteral("cancel")};
    FileChooser chooser(log, cancel ? QStringList() : uris, cancel);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes up before the name, so whoever sees the name appear can already call it.
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &chooser) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        return 1;
    }
    chooser.Record(QStringLiteral("ready"));
    return application.exec();
}
