/*
 * Keeps the process arguments in one static and serves the program name, the command line and its
 * tail from it. The getters hand out references and pointers into that storage, so
 * StoreProcessArguments must run before them.
 */
#include "platform/win32/process/entry.h"

#include <vector>

#include "platform/win32/process/command_line.h"
#include "platform/win32/process/process_arguments.h"

namespace {

struct ProcessArguments {
    std::string programName = "lumora";
    std::u16string commandLine;
    size_t tailOffset = 0;
};

ProcessArguments& Stored() {
    static ProcessArguments arguments;
    return arguments;
}

// Any stable address serves as the program's module handle: only its identity is compared.
char moduleAnchor;

}  // namespace

void StoreProcessArguments(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    ProcessArguments& stored = Stored();
    if (!arguments.empty()) stored.programName = arguments.front();
    stored.commandLine = BuildCommandLine(arguments);
    // The offset covers the program name as quoted plus one space: for app and "a b" it is 3 + 1 =
    // 4. Without further arguments it is the full length, giving an empty tail.
    stored.tailOffset =
        arguments.size() > 1 ? BuildCommandLine({arguments.front()}).size() + 1 : stored.commandLine.size();
}

const std::string& ProgramName() { return Stored().programName; }

LPWSTR GetCommandLineW() { return Stored().commandLine.data(); }

LPWSTR CommandLineTail() { return Stored().commandLine.data() + Stored().tailOffset; }

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName != nullptr) return nullptr;
    return reinterpret_cast<HMODULE>(&moduleAnchor);
}
