/*
 * Turns Qt's screen signals into messages posted to the top-level windows, watching the present
 * screens at once and later ones as they are added.
 */
#include "platform/win32/windows/detail/display_change_notice.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/win32/base/messages.h"
#include "platform/win32/windows/message_loop.h"
#include "platform/win32/windows/window_table.h"

namespace {

void TellTopLevelWindows() {
    for (HWND window : WindowTable::Instance().ChildrenOf(nullptr)) {
        // Posting leaves the window procedures to the message loop, so none of them runs inside
        // Qt's signal.
        PostMessageW(window, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    }
}

void Watch(QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, qGuiApp, TellTopLevelWindows);
    QObject::connect(screen, &QScreen::availableGeometryChanged, qGuiApp, TellTopLevelWindows);
}

}  // namespace

// A second call would connect everything again, and each change would then be posted twice.
void InstallDisplayChangeNotice() {
    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, qGuiApp, [](QScreen* screen) {
        Watch(screen);
        TellTopLevelWindows();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, qGuiApp, TellTopLevelWindows);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, qGuiApp, TellTopLevelWindows);
}
