#include "platform/media/widget_display/detail/video_application.h"

#include <QApplication>
#include <QThread>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

// Qt keeps references to argc and argv for the life of the application.
int applicationArgc = 1;
char applicationName[] = "lumora";
char* applicationArgv[] = {applicationName, nullptr};

// Qt ends the process when its platform cannot start: ask the X server first.
bool DisplayReachable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

}  // namespace

bool HasVideoApplication() {
    const auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    return application != nullptr && QThread::currentThread() == application->thread();
}

bool EnsureVideoApplication() {
    if (QCoreApplication::instance() != nullptr) return HasVideoApplication();
    // The window system's choice: global window positions exist only on X11, and the video's
    // rectangles come in device pixels, so Qt must not scale them.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    if (!DisplayReachable()) return false;
    // Held for the life of the process: windows may outlive any scope that could own it.
    new QApplication(applicationArgc, applicationArgv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    return true;
}
