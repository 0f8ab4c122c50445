// The process entry of the player. Only the `lumora` executable links it (through
// platform_win32_entry), so test executables keep their own main.
#include "platform/win32/base/styles.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/process/process_arguments.h"

int main(int argc, char** argv) {
    StoreProcessArguments(argc, argv);
    return WinMain(GetModuleHandleW(nullptr), nullptr, CommandLineTail(), static_cast<int>(SW_SHOWNORMAL));
}
