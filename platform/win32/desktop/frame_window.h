// A top-level window: a Qt window that the window manager frames, holding the client area
// and, with WS_VSCROLL, the vertical scroll bar at its right edge outside the client area.
// Its rectangle is the outer one, frame included. GUI thread only.
#pragma once

#include "platform/win32/windows/window_object.h"

class WindowScrollBar;

class FrameWindow final : public WindowObject {
public:
    // The X window is created at once, unmapped, and the window manager is asked for its
    // frame, so that geometry is right before the window is first shown.
    FrameWindow(HWND handle, WNDPROC procedure, DWORD style, HICON icon, HCURSOR cursor, HBRUSH background);

    QWidget* ClientWidget() const override { return client; }
    uint32_t NativeId() const override;
    void Place(int x, int y, int width, int height) override;
    // Sizes the window and leaves its place to the window manager.
    void PlaceSizeOnly(int width, int height);
    RECT ScreenRect() const override;
    QSize ClientSize() const override;
    // Null without WS_VSCROLL.
    WindowScrollBar* ScrollBar() const { return scrollBar; }

protected:
    void ShowText(const QString& shownText) override;

private:
    class FrameWidget;
    void LayoutInside(QSize inner);

    FrameWidget* frame;
    QWidget* client;
    WindowScrollBar* scrollBar = nullptr;
};
