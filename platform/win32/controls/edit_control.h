// The built-in "EDIT" class: a single-line field (left, ES_CENTER or ES_RIGHT aligned) or,
// with ES_MULTILINE, a word-wrapped text area whose own scroll bar WS_VSCROLL turns on; read
// only with ES_READONLY. In a multi-line text "\r\n" breaks the line. A single-line field
// holds figures (the player's clocks, one of them rewritten ten times a second): its text is
// laid out without shaping wherever the script needs none, and given again it is not laid out
// again. GUI thread only.
#pragma once

#include "platform/win32/windows/window_object.h"

class QLineEdit;
class QPlainTextEdit;

class EditControl final : public WindowObject {
public:
    EditControl(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId, QWidget* parentClient);

protected:
    void ShowText(const QString& shownText) override;
    void ShowFont(const QFont& shownFont) override;

private:
    QLineEdit* line = nullptr;
    QPlainTextEdit* area = nullptr;
};
