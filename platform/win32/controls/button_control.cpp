#include "platform/win32/controls/button_control.h"

#include <QMouseEvent>
#include <QPushButton>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/windows/message_loop.h"

namespace {

constexpr WORD kClicked = 0;

// Takes the keyboard focus from a left-button press only: a right click on a button does
// something else (the player mutes) and must leave the focus where it was.
class PushButton final : public QPushButton {
public:
    explicit PushButton(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::TabFocus); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
        QPushButton::mousePressEvent(event);
    }
};

}  // namespace

ButtonControl::ButtonControl(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId,
                             QWidget* parentClient)
    : WindowObject(handle, procedure, style, parent, controlId), button(new PushButton(parentClient)) {
    AttachWidget(button);
    if ((style & BS_FLAT) != 0) {
        // Flat, yet on the button face colour, so the label stays readable on any background.
        button->setFlat(true);
        button->setAutoFillBackground(true);
    }
    const WPARAM command = MAKEWPARAM(static_cast<WORD>(controlId), kClicked);
    QObject::connect(button, &QPushButton::clicked, [parent, handle, command] {
        PostMessageW(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(handle));
    });
}

void ButtonControl::ShowText(const QString& shownText) { button->setText(shownText); }
