#include "platform/win32/windows/gui_application.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

#include "platform/win32/process/process_arguments.h"
#include "platform/win32/queue/message_wait.h"
#include "platform/win32/windows/detail/input_mapper.h"
#include "platform/win32/x11/x_connection.h"

namespace {

// Qt keeps references to argc and argv for the life of the application.
int applicationArgc = 1;
std::string applicationName;
char* applicationArgv[] = {nullptr, nullptr};

// Qt ends the process when its platform cannot start; a missing display is told and
// reported as a failure instead.
bool CreateApplication() {
    // Placement and the covered-window escape need global window positions, which only X11
    // gives to programs.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    if (std::strcmp(std::getenv("QT_QPA_PLATFORM"), "xcb") == 0 && XConnection::Get() == nullptr) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr, "%s: cannot connect to the X display \"%s\"\n", ProgramName().c_str(),
                     display != nullptr ? display : "");
        return false;
    }
    applicationName = ProgramName();
    applicationArgv[0] = applicationName.data();
    // Held for the life of the process: windows may outlive any scope that could own it.
    new QApplication(applicationArgc, applicationArgv);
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
        return true;
    }();
    return ready;
}

void FlushQtRequests() {
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 != nullptr && x11->connection() != nullptr) xcb_flush(x11->connection());
}
