/*
 * Shows the desktop portal's file chooser and holds the caller in a local event loop until there
 * is an answer. ChooseWithPortal sets up the loop and the watch on the portal, and Request
 * subscribes to the answer and then sends the call. OnResponse stores the answer and ends the
 * loop, after which the chosen URIs become local paths. The subscription has to come before the
 * call, since the answer may arrive as soon as the portal has the request.
 */
#include "platform/session/portal_file_chooser.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QEventLoop>

#include "platform/crt/file_url.h"

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFileChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// The portal's answers: the user chose, or cancelled; anything else is a failure.
constexpr uint kResponseChosen = 0;
constexpr uint kResponseCancelled = 1;
// The request may start the portal first.
constexpr int kCallTimeoutMs = 30000;

// One rule of a filter: a glob pattern (0) or a media type (1).
struct FilterRule {
    // Goes out as a D-Bus uint32 ahead of the pattern, which makes the rule's signature (us);
    // changing a type or the order changes what the portal receives.
    uint kind = 0;
    QString pattern;
};
// Signature (sa(us)): the name, then the rules.
struct Filter {
    QString name;
    QList<FilterRule> rules;
};

QDBusArgument& operator<<(QDBusArgument& argument, const FilterRule& rule) {
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}
// Filters are only sent here, but qDBusRegisterMetaType needs the reading operators as well as the
// writing ones.
const QDBusArgument& operator>>(const QDBusArgument& argument, FilterRule& rule) {
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter) {
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter) {
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

}  // namespace

// The macro specialises a template of the global namespace, so it has to stand outside the unnamed
// one, which is closed above and opened again below.
Q_DECLARE_METATYPE(FilterRule)
Q_DECLARE_METATYPE(Filter)

namespace {

// The media types first (the chooser shows them), and every file as the other choice.
QList<Filter> FiltersOf(const QStringList& mediaTypes) {
    Filter media{QStringLiteral("Media files"), {}};
    for (const QString& type : mediaTypes) media.rules.push_back(FilterRule{1, type});
    return {media, Filter{QStringLiteral("All files"), {FilterRule{0, QStringLiteral("*")}}}};
}

// Where the portal puts the request's object: from the caller's unique name and the token,
// so that the answer can be awaited before the call returns.
QString RequestPath(const QDBusConnection& connection, const QString& token) {
    QString sender = connection.baseService();
    // The unique name ":1.42" becomes "1_42": the colon goes and dots, not allowed in an object
    // path, turn into underscores.
    sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// The slot is found by its text, so the SLOT signature must match the declaration of OnResponse.
bool Subscribe(QDBusConnection& connection, const QString& path, PortalRequest* request) {
    return connection.connect(kPortal, path, kRequest, QStringLiteral("Response"), request,
                              SLOT(OnResponse(uint, QVariantMap)));
}

QStringList UrisOf(const QVariant& value) {
    // An array that QtDBus has not unpacked arrives as a QDBusArgument, while an unpacked one
    // converts directly. An absent value gives an empty list.
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    return value.toStringList();
}

// Sends the request; false when no portal takes it.
bool Request(QDBusConnection& connection, const QString& title, const QStringList& mediaTypes, const QString& token,
             PortalRequest* request) {
    // The types must be registered before the filters are marshalled into the call; registering
    // them again at a later call does no harm.
    qDBusRegisterMetaType<FilterRule>();
    qDBusRegisterMetaType<QList<FilterRule>>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<QList<Filter>>();
    const QString expected = RequestPath(connection, token);
    if (!Subscribe(connection, expected, request)) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, kFileChooser, QStringLiteral("OpenFile"));
    // The portal ends the request's path with `handle_token`, so it must be the token that
    // RequestPath was given.
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("multiple"), true},
                              {QStringLiteral("accept_label"), QStringLiteral("Play")},
                              {QStringLiteral("filters"), QVariant::fromValue(FiltersOf(mediaTypes))}};
    call << QString() << title << options;
    const QDBusMessage reply = connection.call(call, QDBus::Block, kCallTimeoutMs);
    // An error reply or a timeout is not a ReplyMessage, so both count as no portal.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // An older portal puts the request elsewhere.
    const QString path = qdbus_cast<QDBusObjectPath>(reply.arguments().first()).path();
    // The expected path is subscribed already; another one needs a subscription of its own, or its
    // answer would go unheard.
    return path == expected || (!path.isEmpty() && Subscribe(connection, path, request));
}

}  // namespace

// The values are stored before the signal, because Finished ends the loop and ChooseWithPortal
// then reads them.
void PortalRequest::OnResponse(uint code, const QVariantMap& values) {
    answered = true;
    response = code;
    results = values;
    Q_EMIT Finished();
}

PortalAnswer ChooseWithPortal(QDBusConnection connection, const QString& title, const QStringList& mediaTypes,
                              std::vector<std::string>* files) {
    PortalRequest request;
    QEventLoop loop;
    QObject::connect(&request, &PortalRequest::Finished, &loop, &QEventLoop::quit);
    // If the portal leaves the bus no answer can come; the watcher then ends the loop with the
    // request unanswered, which is reported as NoPortal.
    QDBusServiceWatcher watcher(kPortal, connection, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    const QString token = QStringLiteral("lumora_open_%1").arg(getpid());
    if (!Request(connection, title, mediaTypes, token, &request)) return PortalAnswer::NoPortal;
    // A quit sent before exec has no effect, so with the answer already in, entering the loop
    // would wait for a second one that never comes.
    if (!request.Answered()) loop.exec();
    if (!request.Answered()) return PortalAnswer::NoPortal;
    if (request.Response() == kResponseCancelled) return PortalAnswer::Cancelled;
    if (request.Response() != kResponseChosen) return PortalAnswer::NoPortal;
    // Paths are appended to what `files` holds. A URI that PathOfFileUrl turns down is skipped, so
    // Chosen can come without any new path.
    for (const QString& uri : UrisOf(request.Results().value(QStringLiteral("uris")))) {
        std::string path;
        if (PathOfFileUrl(uri.toUtf8().toStdString(), &path)) files->push_back(std::move(path));
    }
    return PortalAnswer::Chosen;
}
