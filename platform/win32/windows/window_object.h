// One of the player's own windows: its handle, procedure, style, text and font, and the Qt
// widget behind it. The base class is a plain child window of a registered class; the
// top-level frame window and the built-in controls derive from it. GUI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "platform/win32/base/types.h"

class WindowObject {
public:
    // A plain child window in `parentClient`, filled with `background` when that is a brush.
    WindowObject(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId, QWidget* parentClient,
                 HBRUSH background);
    // Deletes the widget (and with it every widget still inside it) from the event loop, so
    // that a window destroyed from one of its own widget's event handlers is safe.
    virtual ~WindowObject();
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    HWND Handle() const { return handle; }
    WNDPROC Procedure() const { return procedure; }
    DWORD Style() const { return style; }
    HWND Parent() const { return parent; }
    UINT_PTR ControlId() const { return controlId; }
    QWidget* Widget() const { return widget; }
    // Where child windows (and widgets of other parts of the program) go.
    virtual QWidget* ClientWidget() const { return widget; }
    // The X window of a top-level window; 0 for a child.
    virtual uint32_t NativeId() const { return 0; }
    // False for a window that only shows something over others (a STATIC control).
    virtual bool TakesInput() const { return true; }

    const std::u16string& Text() const { return text; }
    void SetText(std::u16string newText);
    HFONT Font() const { return font; }
    // A null or deleted font handle gives the desktop's default font.
    void SetFont(HFONT newFont, bool redraw);

    // The outer rectangle: in the parent's client coordinates for a child, on the screen for
    // a top-level window. Move sends WM_SIZE when the client size changes; Place, used while
    // the window is being created, does not.
    virtual void Place(int x, int y, int width, int height);
    bool Move(int x, int y, int width, int height);
    virtual RECT ScreenRect() const;
    virtual QSize ClientSize() const;
    // Sends WM_SIZE when the client size differs from the one last reported (or none was),
    // once the window is ready for messages.
    void ReportClientSize();
    // From now on the window procedure takes messages: just before WM_CREATE.
    void EnableSizeReports() { sizeReports = true; }

    bool IsVisible() const;
    virtual void Show();
    void Hide();

    bool IsDestroying() const { return destroying; }
    void MarkDestroying() { destroying = true; }

protected:
    WindowObject(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId);
    // Takes the widget that stands for this window; its lifetime ends with the window's.
    void AttachWidget(QWidget* ownWidget);
    virtual void ShowText(const QString& shownText);
    // Draws the window's text in `shownFont` from now on.
    virtual void ShowFont(const QFont& shownFont);

private:
    const HWND handle;
    const WNDPROC procedure;
    const DWORD style;
    const HWND parent;
    const UINT_PTR controlId;
    QPointer<QWidget> widget;
    std::u16string text;
    HFONT font = nullptr;
    std::optional<QSize> reportedSize;
    bool sizeReports = false;
    bool destroying = false;
};

// Fills `widget` with the colour of `brush`, if it is a brush.
void ApplyBackground(QWidget* widget, HBRUSH brush);
