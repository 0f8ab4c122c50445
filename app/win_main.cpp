// Start-up: split the command line, fill the queue, seed the generator, measure the row
// height and register the window class; then, for each file of the queue, create the main
// window (which builds and starts the graph) and run the message loop until it is gone.
#include <ctime>

#include "app/command_line.h"
#include "app/controls.h"
#include "app/main_window_proc.h"
#include "app/player_state.h"
#include "app/program_information.h"
#include "app/queue_arguments.h"
#include "app/random_seed.h"
#include "app/window_host_bridge.h"
#include "platform/crt/random.h"
#include "platform/media/graph/library_messages.h"
#include "platform/media/graph/media_classes.h"
#include "platform/session/media_player.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/geometry.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/windows/gdi.h"
#include "platform/win32/windows/message_loop.h"

namespace {

int32_t MeasureRowHeight() {
    LOGFONTW font = {};
    SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
    const int64_t height = font.lfHeight;
    return static_cast<int32_t>(height < 0 ? -height : height);
}

ATOM RegisterMainClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), u"LMIcon");
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    windowClass.lpszClassName = u"CWindow";
    return RegisterClassExW(&windowClass);
}

int RunMessageLoop() {
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0)) {
        // A right-button release on the button mutes; the button itself never sees it.
        if (message.message == WM_RBUTTONUP && message.hwnd == player.playButton) {
            ToggleMute();
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

// One window lifetime: the window of the queue's current file, until it has gone. Without a
// window there is nothing to wait for in a message loop.
bool PlayCurrentFile(HINSTANCE instance, int* exitCode) {
    ResetWindowState();
    player.mainWindow = CreateWindowExW(0, u"CWindow", u"Lumora",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL,
                                        CW_USEDEFAULT, CW_USEDEFAULT, 280, 120, nullptr, nullptr, instance, nullptr);
    if (player.mainWindow == nullptr) return false;
    *exitCode = RunMessageLoop();
    return true;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    RegisterMediaClasses();
    // The player's one line says what went wrong; the libraries' own notes would bury it.
    ShowMediaLibraryMessages(false);
    ConnectMediaToWindows();

    SplitCommandLine(GetCommandLineW(), &player.argList);
    if (player.argList.Count() < 2) {
        ReportUsage();
        return 0;
    }
    if (AnswerInformationRequest(player.argList)) return 0;
    if (!FillQueue(player.argList, &player.queue) && !FillQueueFromChooser(&player.queue)) return 0;
    crt::srand(RandomSeed(player.argList[player.argList.Count() - 1], static_cast<uint32_t>(std::time(nullptr))));
    player.rowHeight = MeasureRowHeight();

    if (RegisterMainClass(instance) == 0) return 0;
    int exitCode = 0;
    do {
        if (!PlayCurrentFile(instance, &exitCode)) break;
    } while (player.queue.Advance());
    WithdrawMediaPlayer();
    return exitCode;
}
