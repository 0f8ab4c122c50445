#include "platform/win32/desktop/frame_window.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <algorithm>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/desktop/detail/frame_extents.h"
#include "platform/win32/desktop/window_scroll_bar.h"
#include "platform/win32/windows/gdi_objects.h"
#include "platform/win32/windows/gui_application.h"
#include "platform/win32/windows/message_loop.h"

class FrameWindow::FrameWidget final : public QWidget {
public:
    explicit FrameWidget(FrameWindow& owner) : QWidget(nullptr, Qt::Window), owner(owner) {}

protected:
    // Closing is the program's decision: the request arrives as a posted WM_CLOSE, whose
    // default handling destroys the window.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        PostMessageW(owner.Handle(), WM_CLOSE, 0, 0);
    }
    // The window manager or the user resized the window.
    void resizeEvent(QResizeEvent* event) override {
        owner.LayoutInside(event->size());
        owner.ReportClientSize();
    }

private:
    FrameWindow& owner;
};

FrameWindow::FrameWindow(HWND handle, WNDPROC procedure, DWORD style, HICON icon, HCURSOR cursor, HBRUSH background)
    : WindowObject(handle, procedure, style, nullptr, 0), frame(new FrameWidget(*this)), client(new QWidget(frame)) {
    AttachWidget(frame);
    ApplyBackground(client, background);
    if (std::optional<Qt::CursorShape> shape = CursorOfHandle(cursor)) client->setCursor(*shape);
    if (const QIcon* shownIcon = IconOfHandle(icon)) frame->setWindowIcon(*shownIcon);
    if ((style & WS_VSCROLL) != 0) scrollBar = new WindowScrollBar(handle, frame);
    frame->winId();
    FlushQtRequests();
    RequestFrameExtents(NativeId());
}

uint32_t FrameWindow::NativeId() const { return static_cast<uint32_t>(frame->internalWinId()); }

namespace {

// The client window inside a frame of `extents` around an outer rectangle of this size; an X
// window has at least one pixel each way.
QSize InnerSize(const FrameExtents& extents, int width, int height) {
    return QSize(std::max(width - extents.left - extents.right, 1), std::max(height - extents.top - extents.bottom, 1));
}

}  // namespace

void FrameWindow::Place(int x, int y, int width, int height) {
    const FrameExtents extents = FrameExtentsOf(NativeId());
    const QSize inner = InnerSize(extents, width, height);
    // The client window goes inside the frame; the window manager keeps it there.
    frame->setGeometry(QRect(QPoint(x + extents.left, y + extents.top), inner));
    LayoutInside(inner);
}

void FrameWindow::PlaceSizeOnly(int width, int height) {
    const QSize inner = InnerSize(FrameExtentsOf(NativeId()), width, height);
    frame->resize(inner);
    LayoutInside(inner);
}

RECT FrameWindow::ScreenRect() const {
    const FrameExtents extents = FrameExtentsOf(NativeId());
    const QRect inner = frame->geometry();
    return RECT{inner.x() - extents.left, inner.y() - extents.top, inner.x() + inner.width() + extents.right,
                inner.y() + inner.height() + extents.bottom};
}

QSize FrameWindow::ClientSize() const { return client->size(); }

void FrameWindow::ShowText(const QString& shownText) { frame->setWindowTitle(shownText); }

void FrameWindow::LayoutInside(QSize inner) {
    const int barWidth = scrollBar != nullptr ? std::min(ScrollBarExtent(), inner.width()) : 0;
    const int clientWidth = inner.width() - barWidth;
    client->setGeometry(0, 0, clientWidth, inner.height());
    if (scrollBar != nullptr) scrollBar->setGeometry(clientWidth, 0, barWidth, inner.height());
}
