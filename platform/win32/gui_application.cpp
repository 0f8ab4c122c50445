#include "platform/win32/gui_application.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

#include "platform/win32/input_mapper.h"
#include "platform/win32/message_wait.h"
#include "platform/win32/process_arguments.h"

namespace {

// Qt keeps references to argc and argv for the life of the application.
int applicationArgc = 1;
std::string applicationName;
char* applicationArgv[] = {nullptr, nullptr};

}  // namespace

void EnsureApplication() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    if (QCoreApplication::instance() == nullptr) {
        // Placement and the covered-window escape need global window positions, which only
        // X11 gives to programs.
        setenv("QT_QPA_PLATFORM", "xcb", 0);
        applicationName = ProgramName();
        applicationArgv[0] = applicationName.data();
        // Held for the life of the process: windows may outlive any scope that could own it.
        new QApplication(applicationArgc, applicationArgv);
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    MessageWait::Instance().AttachToGuiThread();
    InstallInputMapper();
}

void FlushQtRequests() {
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 != nullptr && x11->connection() != nullptr) xcb_flush(x11->connection());
}
