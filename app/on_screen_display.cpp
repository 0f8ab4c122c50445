#include "app/on_screen_display.h"

#include <algorithm>

#include "app/player_state.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/process/entry.h"
#include "platform/win32/windows/message_loop.h"

namespace {

// 1.5 s of the 100 ms timer: the note goes on the tick that ends them, without a timer of
// its own to wake the player.
constexpr int32_t kNoteTicks = 15;
constexpr UINT_PTR kNoteId = 6;

}  // namespace

void CreateOnScreenDisplay(HWND window) {
    player.noteWindow = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | SS_LEFT, 0, 0, 0, 0, window,
                                        reinterpret_cast<HMENU>(kNoteId), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(player.noteWindow, WM_SETFONT, reinterpret_cast<WPARAM>(player.normalFont), 0);
}

// Half a row in from the corner, two rows high (the note's box is a little more than one),
// the rest of the width; above the video, which was placed after the note was made.
void ShowNote(const WCHAR* text) {
    if (player.noteWindow == nullptr) return;
    RECT client = {};
    GetClientRect(player.mainWindow, &client);
    const int32_t margin = player.rowHeight / 2;
    SetWindowTextW(player.noteWindow, text);
    SetWindowPos(player.noteWindow, HWND_TOP, margin, margin, std::max(client.right - 2 * margin, 0),
                 2 * player.rowHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    player.noteTicks = kNoteTicks;
}

void TickOnScreenDisplay() {
    if (player.noteTicks == 0 || --player.noteTicks > 0) return;
    ShowWindow(player.noteWindow, SW_HIDE);
}
