/*
 * Lets the user pick media files and returns their paths as UTF-16. ChooseMediaFiles asks the
 * portal first and opens Qt's dialog only when there is no portal. Both choosers deliver paths as
 * bytes, which are converted in one place at the end.
 */
#include "platform/session/file_chooser.h"

#include <QFile>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QStringList>
#include <optional>

#include "platform/crt/path_text.h"
#include "platform/session/portal_file_chooser.h"
#include "platform/session/session_connection.h"
#include "platform/win32/windows/gui_application.h"

namespace {

const QString kTitle = QStringLiteral("Open media files");

// The types the desktop entry names: the media files the player is the desktop's choice for.
QStringList MediaTypes() { return QStringLiteral(LUMORA_MIME_TYPES).split(QLatin1Char(','), Qt::SkipEmptyParts); }

// One filter of every name pattern of the media types, shown first, and one of every file.
QStringList NameFiltersOf(const QStringList& mediaTypes) {
    const QMimeDatabase database;
    QStringList patterns;
    // A name the MIME database does not know gives an invalid type without patterns, so it adds
    // nothing.
    for (const QString& name : mediaTypes) patterns << database.mimeTypeForName(name).globPatterns();
    // Types may share a pattern, and each repeat would lengthen the filter text the user sees.
    patterns.removeDuplicates();
    return {QStringLiteral("Media files (%1)").arg(patterns.join(QLatin1Char(' '))), QStringLiteral("All files (*)")};
}

std::vector<std::string> ChooseWithDialog(const QStringList& mediaTypes) {
    QFileDialog dialog(nullptr, kTitle);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(NameFiltersOf(mediaTypes));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Play"));
    std::vector<std::string> files;
    if (dialog.exec() != QDialog::Accepted) return files;
    for (const QString& file : dialog.selectedFiles()) files.push_back(QFile::encodeName(file).toStdString());
    return files;
}

}  // namespace

std::vector<std::u16string> ChooseMediaFiles() {
    // A QFileDialog is a widget and needs the application object to exist first.
    if (!EnsureApplication()) return {};
    const QStringList types = MediaTypes();
    std::vector<std::string> files;
    const std::optional<QDBusConnection> bus = SessionConnection();
    const PortalAnswer answer = bus ? ChooseWithPortal(*bus, kTitle, types, &files) : PortalAnswer::NoPortal;
    // A missing bus counts as a missing portal. Any other answer is final, even with no files, so
    // the user is not shown a second chooser.
    if (answer == PortalAnswer::NoPortal) files = ChooseWithDialog(types);
    std::vector<std::u16string> paths;
    for (const std::string& file : files) paths.push_back(WideFromPathBytes(file));
    return paths;
}
