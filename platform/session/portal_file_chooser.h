// The desktop portal's file chooser on the session bus (org.freedesktop.portal.FileChooser of
// org.freedesktop.portal.Desktop): one OpenFile request and the wait for its answer.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <string>
#include <vector>

enum class PortalAnswer {
    Chosen,     // the user chose files
    Cancelled,  // the user closed the chooser without a choice
    NoPortal,   // no portal took the request, or it failed or left: ask another chooser
};

// Asks for files to open, several at once, offering the media types given; runs an event loop
// until the portal answers or leaves the bus. The chosen local files' name bytes go to
// `files`. GUI thread.
PortalAnswer ChooseWithPortal(QDBusConnection connection, const QString& title, const QStringList& mediaTypes,
                              std::vector<std::string>* files);

// The wait for the request's Response signal. Used by ChooseWithPortal only.
class PortalRequest final : public QObject {
    Q_OBJECT

public:
    bool Answered() const { return answered; }
    uint Response() const { return response; }
    const QVariantMap& Results() const { return results; }

Q_SIGNALS:
    void Finished();

public Q_SLOTS:
    void OnResponse(uint code, const QVariantMap& values);

private:
    bool answered = false;
    uint response = 0;
    QVariantMap results;
};
