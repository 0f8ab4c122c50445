/*
 * Connects the scroll calls to the bar object of a frame window, which holds the state. Both calls
 * look the bar up first and refuse a missing bar or a wrong cbSize.
 */
#include "platform/win32/desktop/scroll_bar.h"

#include "platform/win32/desktop/frame_window.h"
#include "platform/win32/desktop/window_scroll_bar.h"
#include "platform/win32/windows/window_table.h"

namespace {

WindowScrollBar* ScrollBarOf(HWND window, int bar) {
    if (bar != SB_VERT) return nullptr;
    // The cast gives null for a window of another kind, and a null lookup result passes through
    // it.
    auto* frame = dynamic_cast<FrameWindow*>(WindowTable::Instance().Find(window));
    return frame != nullptr ? frame->ScrollBar() : nullptr;
}

}  // namespace

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL) {
    WindowScrollBar* scrollBar = ScrollBarOf(window, bar);
    // This 0 looks the same as a valid position of 0.
    if (scrollBar == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return 0;
    return scrollBar->Apply(*info);
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
    WindowScrollBar* scrollBar = ScrollBarOf(window, bar);
    if (scrollBar == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
    scrollBar->Read(info);
    return TRUE;
}
