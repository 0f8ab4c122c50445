#include "platform/win32/controls/edit_control.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/win32/base/styles.h"

namespace {

// ES_CENTER wins when both bits are set; with neither, the text is left aligned.
Qt::Alignment AlignmentOf(DWORD style) {
    if ((style & ES_CENTER) != 0) return Qt::AlignHCenter | Qt::AlignVCenter;
    if ((style & ES_RIGHT) != 0) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QPlainTextEdit* MakeArea(DWORD style, QWidget* parent) {
    auto* area = new QPlainTextEdit(parent);
    if ((style & ES_READONLY) != 0) {
        area->setReadOnly(true);
        // A read-only text keeps its caret: the keys select in it as the mouse does.
        area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    area->setFrameShape(QFrame::NoFrame);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setVerticalScrollBarPolicy((style & WS_VSCROLL) != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The control is sized in whole text rows: no margin beyond a pixel of air.
    area->document()->setDocumentMargin(1);
    return area;
}

// Scripts that need shaping (Arabic, Devanagari, ...) are shaped all the same.
QFont UnshapedFont(QFont font) {
    font.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}

QLineEdit* MakeLine(DWORD style, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    line->setReadOnly((style & ES_READONLY) != 0);
    line->setFrame(false);
    line->setAlignment(AlignmentOf(style));
    line->setFont(UnshapedFont(line->font()));
    return line;
}

}  // namespace

EditControl::EditControl(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId,
                         QWidget* parentClient)
    : WindowObject(handle, procedure, style, parent, controlId) {
    if ((style & ES_MULTILINE) != 0) {
        area = MakeArea(style, parentClient);
        AttachWidget(area);
    } else {
        line = MakeLine(style, parentClient);
        AttachWidget(line);
    }
}

void EditControl::ShowText(const QString& shownText) {
    if (line != nullptr) {
        if (line->text() == shownText) return;
        line->setText(shownText);
        // Show the start of a text that does not fit, as a fresh field does.
        line->setCursorPosition(0);
        return;
    }
    QString lines = shownText;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    area->setPlainText(lines);
}

void EditControl::ShowFont(const QFont& shownFont) {
    if (line != nullptr) {
        line->setFont(UnshapedFont(shownFont));
    } else {
        area->setFont(shownFont);
    }
}
