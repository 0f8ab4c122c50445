// The process entry of the player. Only the `lumora` executable links it (through
// platform_win32_entry), so test executables keep their own main.
#include <QtGlobal>

#include "platform/win32/base/styles.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/process/process_arguments.h"

namespace {

// The player keeps no log: Qt's own notes (a missing runtime directory, a font not found)
// are not the user's business. A fatal message still ends the process.
void DropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(DropQtMessage);
    StoreProcessArguments(argc, argv);
    return WinMain(GetModuleHandleW(nullptr), nullptr, CommandLineTail(), static_cast<int>(SW_SHOWNORMAL));
}
