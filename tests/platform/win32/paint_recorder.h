// What a widget paints: the regions of its paint events while a recorder watches it, and a way
// to have every repaint that is due done now. GUI thread only.
#pragma once

#include <QObject>
#include <QRegion>

class QWidget;

class PaintRecorder final : public QObject {
public:
    // Watches `widget`, which must outlive the recorder.
    explicit PaintRecorder(QWidget* widget);
    QRegion Painted() const { return painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRegion painted;
};

// Runs the repaints that updates have asked for, which reach the widgets as posted events,
// and nothing the X server sends meanwhile (an expose of its own would paint too).
void PaintDue();
