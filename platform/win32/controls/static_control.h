// The built-in "STATIC" class, as the player uses it: a note laid over its siblings. The text
// (lines broken at "\n") is drawn in the control's font, light on a translucent dark box that
// hugs it at the top-left; the rest of the control is see-through. Like a static control it
// takes no input and never the focus: clicks and the wheel reach whatever lies beneath. An
// empty text draws nothing. GUI thread only.
#pragma once

#include "platform/win32/windows/window_object.h"

class NoteWidget;

class StaticControl final : public WindowObject {
public:
    StaticControl(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId, QWidget* parentClient);

    bool TakesInput() const override { return false; }

protected:
    void ShowText(const QString& shownText) override;

private:
    NoteWidget* note;
};
