/*
 * Backs a window handle with a Qt widget, on which the text, font, placement and visibility calls
 * act. Move places the widget and then lets ReportClientSize tell the window's procedure, which
 * gets WM_SIZE only for a size that differs from the last one reported. Place alone reports
 * nothing.
 */
#include "platform/win32/windows/window_object.h"

#include <QApplication>
#include <algorithm>

#include "platform/crt/path_text.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/windows/gdi_objects.h"
#include "platform/win32/windows/message_loop.h"

namespace {

constexpr WPARAM kSizeRestored = 0;

}  // namespace

// Leaves the widget unset: AttachWidget must follow before any call that uses it.
WindowObject::WindowObject(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId)
    : handle(handle), procedure(procedure), style(style), parent(parent), controlId(controlId) {}

WindowObject::WindowObject(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId,
                           QWidget* parentClient, HBRUSH background)
    : WindowObject(handle, procedure, style, parent, controlId) {
    auto* plain = new QWidget(parentClient);
    ApplyBackground(plain, background);
    AttachWidget(plain);
}

WindowObject::~WindowObject() {
    if (widget) {
        widget->hide();
        // Deletion waits for the event loop, so a widget whose own event led here is not destroyed
        // under it; hiding it first takes it off the screen at once.
        widget->deleteLater();
    }
}

void WindowObject::AttachWidget(QWidget* ownWidget) { widget = ownWidget; }

void WindowObject::SetText(std::u16string newText) {
    text = std::move(newText);
    // A quote carried through the command line shows as the quote it stands for.
    QString shown = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    // Only the shown copy changes; `text` keeps the carried quote.
    shown.replace(QChar(kCarriedQuote), QChar(u'"'));
    ShowText(shown);
}

void WindowObject::ShowText(const QString&) {}

void WindowObject::ShowFont(const QFont& shownFont) { widget->setFont(shownFont); }

void WindowObject::SetFont(HFONT newFont, bool redraw) {
    font = newFont;
    const QFont* chosen = FontOfHandle(newFont);
    // A handle that names no live font is still stored, but the application's font is shown.
    ShowFont(chosen != nullptr ? *chosen : QApplication::font());
    if (redraw) widget->update();
}

void WindowObject::Place(int x, int y, int width, int height) {
    // A negative size counts as 0, so a width of -5 places an empty widget.
    widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
}

bool WindowObject::Move(int x, int y, int width, int height) {
    Place(x, y, width, height);
    ReportClientSize();
    return true;
}

RECT WindowObject::ScreenRect() const {
    // From the top-level widget's own geometry, the record its frame's rectangle comes from
    // too: just after the window manager framed the window, the platform window's position
    // that mapToGlobal reads can still be the old one.
    const QWidget* top = widget->window();
    // With the top-level widget at (100, 50) and this one at (10, 20) inside it, the origin is
    // (110, 70); a width of 200 then puts the right edge at 310, just past the last pixel.
    const QPoint origin = top->geometry().topLeft() + widget->mapTo(top, QPoint(0, 0));
    return RECT{origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
}

QSize WindowObject::ClientSize() const { return widget->size(); }

void WindowObject::ReportClientSize() {
    const QSize size = ClientSize();
    if (!sizeReports || reportedSize == size) return;
    // Recorded before sending, because the procedure runs inside the call and may move the window
    // again: a nested report of the same size then stops at the test above.
    reportedSize = size;
    SendMessageW(handle, WM_SIZE, kSizeRestored,
                 MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
}

bool WindowObject::IsVisible() const { return widget->isVisible(); }

void WindowObject::Show() { widget->show(); }

void WindowObject::Hide() { widget->hide(); }

void ApplyBackground(QWidget* widget, HBRUSH brush) {
    const std::optional<QColor> colour = BrushColour(brush);
    // A brush without a colour leaves the widget's palette and fill as they were.
    if (!colour) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, *colour);
    widget->setPalette(palette);
    // A plain child widget paints no background by itself, so the palette colour shows only with
    // this on.
    widget->setAutoFillBackground(true);
}
