/*
 * Shows lines of text on a translucent box that lies over other widgets. ShowText hands the text
 * to the widget, which splits it into lines and schedules a repaint; all measuring happens at
 * paint time, with the font then in force.
 */
#include "platform/win32/controls/static_control.h"

#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <algorithm>

class NoteWidget final : public QWidget {
public:
    explicit NoteWidget(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void SetLines(const QString& text) {
        // Splitting an empty string would give one empty line and so paint a small box; the empty
        // list makes paintEvent draw nothing.
        lines = text.isEmpty() ? QStringList() : text.split(u'\n');
        update();
    }

protected:
    // A quarter of a line of air around the text keeps it off the box's edge.
    void paintEvent(QPaintEvent*) override {
        if (lines.isEmpty()) return;
        const QFontMetrics metrics(font());
        const int air = metrics.height() / 4;
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
        // With a height and line spacing of 16, two lines and a widest line of 100, air is 4 and
        // the box 108 by 40.
        const QRect box(0, 0, widest + 2 * air, static_cast<int>(lines.size()) * metrics.lineSpacing() + 2 * air);
        QPainter painter(this);
        painter.fillRect(box, QColor(0, 0, 0, 176));
        painter.setPen(QColor(255, 255, 255));
        // drawText takes the y of the baseline, not of the top of the text.
        int baseline = air + metrics.ascent();
        for (const QString& line : lines) {
            painter.drawText(air, baseline, line);
            baseline += metrics.lineSpacing();
        }
    }

private:
    QStringList lines;
};

StaticControl::StaticControl(HWND handle, WNDPROC procedure, DWORD style, HWND parent, UINT_PTR controlId,
                             QWidget* parentClient)
    : WindowObject(handle, procedure, style, parent, controlId), note(new NoteWidget(parentClient)) {
    AttachWidget(note);
}

void StaticControl::ShowText(const QString& shownText) { note->SetLines(shownText); }
