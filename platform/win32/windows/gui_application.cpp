#include "platform/win32/windows/gui_application.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

#include "platform/win32/process/process_arguments.h"
#include "platform/win32/queue/message_wait.h"
#include "platform/win32/windows/detail/display_change_notice.h"
#include "platform/win32/windows/detail/input_mapper.h"
#include "platform/win32/x11/lost_display.h"
#include "platform/win32/x11/x_connection.h"

namespace {

// Qt keeps references to argc and argv for the life of the application.
int applicationArgc = 1;
std::string applicationName;
char* applicationArgv[] = {nullptr, nullptr};

// Placement and the covered-window escape need global window positions, which only X11
// gives to programs: Qt runs on xcb whatever the user's session prefers (XWayland under
// Wayland), and every coordinate is a device pixel as X counts them, so that window and
// client rectangles agree with the work area, the frames and the other windows whatever
// scale Qt would otherwise apply. Fonts still follow the desktop's DPI.
void ChooseQtPlatform() {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
}

QtMessageHandler earlierHandler = nullptr;

// A display that goes away while Qt connects to it makes Qt's platform fail with a fatal
// message, which would abort the process: it ends as on any loss of the display.
void EndOnFatalMessageWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) EndIfDisplayLost();
    if (earlierHandler != nullptr) {
        earlierHandler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
}

// Qt ends the process when its platform cannot start; a missing display is told in one line
// and reported as a failure instead.
bool CreateApplication() {
    ChooseQtPlatform();
    if (XConnection::Get() == nullptr) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0') {
            std::fprintf(stderr, "%s: no X display (DISPLAY is not set)\n", ProgramName().c_str());
        } else {
            std::fprintf(stderr, "%s: cannot connect to the X display \"%s\"\n", ProgramName().c_str(), display);
        }
        return false;
    }
    applicationName = ProgramName();
    applicationArgv[0] = applicationName.data();
    EndAtExitOnLostDisplay();
    earlierHandler = qInstallMessageHandler(EndOnFatalMessageWithoutDisplay);
    // Held for the life of the process: windows may outlive any scope that could own it.
    new QApplication(applicationArgc, applicationArgv);
    EndAtOnceOnLostDisplay();
    return true;
}

}  // namespace

bool EnsureApplication() {
    static const bool ready = [] {
        if (QCoreApplication::instance() == nullptr && !CreateApplication()) return false;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // Before the first window: the X11 class of every window is the application id, which
        // the desktop entry names as StartupWMClass.
        QCoreApplication::setApplicationName(QStringLiteral(LUMORA_APP_ID));
        QGuiApplication::setDesktopFileName(QStringLiteral(LUMORA_APP_ID));
        MessageWait::Instance().AttachToGuiThread();
        InstallInputMapper();
        InstallDisplayChangeNotice();
        return true;
    }();
    return ready;
}

void FlushQtRequests() {
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 != nullptr && x11->connection() != nullptr) xcb_flush(x11->connection());
}
