/*
 * Adds up the regions of a widget's paint events in an event filter that returns false, so the
 * widget still paints.
 */
#include "tests/platform/win32/paint_recorder.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QWidget>

PaintRecorder::PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }

bool PaintRecorder::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
}

void PaintDue() { QCoreApplication::sendPostedEvents(); }
