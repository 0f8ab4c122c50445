// The vertical scroll bar of a window created with WS_VSCROLL. What the user does with it
// becomes WM_VSCROLL requests posted to the window: the arrows SB_LINEUP/SB_LINEDOWN, the
// trough SB_PAGEUP/SB_PAGEDOWN, a drag SB_THUMBTRACK and on release SB_THUMBPOSITION, each
// with the position in the high word where it has one, and SB_ENDSCROLL when the user lets
// go. A middle click in the trough drags the thumb to that point, as on this desktop. Each
// notch of the wheel asks for as many line steps as the desktop scrolls lines per notch, or
// for one page with Shift or Ctrl held. The thumb stays where the program put it: it
// follows the pointer only while dragged and returns when the drag ends, until the program
// moves it with SetScrollInfo. A new position repaints the bar only where the thumb's
// drawing changes: the player moves it ten times a second, mostly by less than a pixel.
// GUI thread only.
#pragma once

#include <QScrollBar>

#include "platform/win32/base/types.h"

// The style's scroll bar width in pixels.
int ScrollBarExtent();

class WindowScrollBar final : public QScrollBar {
public:
    WindowScrollBar(HWND owner, QWidget* parent);

    // Applies the fields that info.fMask names and returns the resulting position, kept
    // within the range. A range that cannot scroll leaves the bar shown and disabled.
    int Apply(const SCROLLINFO& info);
    // Fills the fields that info->fMask names; nTrackPos is the dragged thumb's position.
    void Read(SCROLLINFO* info) const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnAction(int action);
    void OnReleased();
    void Request(WORD code, int trackPosition = 0);
    int LastPosition() const;
    void ShowProgramState();
    // How the thumb is drawn: its rectangle, and whether it sits at either end.
    struct ThumbShape {
        QRect rect;
        bool atStart = false;
        bool atEnd = false;
        bool operator==(const ThumbShape& other) const {
            return rect == other.rect && atStart == other.atStart && atEnd == other.atEnd;
        }
    };
    ThumbShape Thumb() const;

    const HWND owner;
    int minimum = 0;
    int maximum = 100;
    UINT page = 0;
    int position = 0;
    bool endPending = false;
    int wheelRemainder = 0;
    ThumbShape drawn;  // as last painted
};
