// The built-in "BUTTON" class: a push button (BS_FLAT draws it flat on a plain face). A click
// posts WM_COMMAND to the parent: wParam the control id with BN_CLICKED in the high word,
// lParam the button's handle. GUI thread only.
#pragma once

#include "platform/win32/windows/window_object.h"

class QPushButton;

class ButtonControl final : public WindowObject {
public:
    ButtonControl(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId, QWidget* parentClient);

protected:
    void ShowText(const QString& shownText) override;

private:
    QPushButton* button;
};
