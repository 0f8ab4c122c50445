/*
 * Turns a Qt scroll bar into one whose position belongs to the program. Apply stores range, page
 * and position and pushes them into the Qt slider with signals blocked, while user actions go the
 * other way as posted WM_VSCROLL messages and leave the stored position alone. The program answers
 * by applying a new position, so outside a drag the thumb is set back to the stored one. Painting
 * records the thumb's shape, against which later value changes are compared to keep repaints
 * small.
 */
#include "platform/win32/desktop/window_scroll_bar.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "platform/win32/base/messages.h"
#include "platform/win32/desktop/scroll_bar.h"
#include "platform/win32/windows/message_loop.h"

namespace {

// One notch of a wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

}  // namespace

int ScrollBarExtent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

WindowScrollBar::WindowScrollBar(HWND owner, QWidget* parent) : QScrollBar(Qt::Vertical, parent), owner(owner) {
    setFocusPolicy(Qt::NoFocus);
    // The scroll bar is outside the client area: a right click on it is nobody's request.
    setContextMenuPolicy(Qt::PreventContextMenu);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { OnReleased(); });
    ShowProgramState();
}

int WindowScrollBar::Apply(const SCROLLINFO& info) {
    if ((info.fMask & SIF_RANGE) != 0) {
        minimum = info.nMin;
        // A maximum below the minimum collapses the range to a single position, so the span below
        // is at least 1.
        maximum = std::max(info.nMax, info.nMin);
    }
    if ((info.fMask & SIF_PAGE) != 0) {
        // The span counts both ends, so 0 to 100 gives 101. It is computed in 64 bits because a
        // range over all of int would overflow.
        const long long span = static_cast<long long>(maximum) - minimum + 1;
        page = static_cast<UINT>(std::min<long long>(info.nPage, span));
    }
    if ((info.fMask & SIF_POS) != 0) position = info.nPos;
    // This runs even when SIF_POS is absent, because a new range or page can push the old position
    // out. With range 0 to 100 and page 10, a position of 95 becomes 91.
    position = std::clamp(position, minimum, LastPosition());
    ShowProgramState();
    return position;
}

void WindowScrollBar::Read(SCROLLINFO* info) const {
    if ((info->fMask & SIF_RANGE) != 0) {
        info->nMin = minimum;
        info->nMax = maximum;
    }
    if ((info->fMask & SIF_PAGE) != 0) info->nPage = page;
    if ((info->fMask & SIF_POS) != 0) info->nPos = position;
    if ((info->fMask & SIF_TRACKPOS) != 0) info->nTrackPos = isSliderDown() ? sliderPosition() : position;
}

// The last position is the one where the final page just fits: maximum 100 and page 10 give 91.
// Page 0 counts as 1 and gives 100. The result is never below the minimum, which the clamp in
// Apply relies on.
int WindowScrollBar::LastPosition() const {
    const long long last = static_cast<long long>(maximum) - std::max<UINT>(page, 1) + 1;
    return static_cast<int>(std::max<long long>(last, minimum));
}

void WindowScrollBar::ShowProgramState() {
    // Without the blocker, setting the value here would emit the slider's signals as if the user
    // had acted.
    const QSignalBlocker quiet(this);
    setRange(minimum, LastPosition());
    setPageStep(static_cast<int>(std::max<UINT>(page, 1)));
    // While the user drags, the thumb stays under the pointer; it takes the program's
    // position when the drag ends.
    if (!isSliderDown()) setValue(position);
    setEnabled(LastPosition() > minimum);
}

WindowScrollBar::ThumbShape WindowScrollBar::Thumb() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return ThumbShape{style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                      sliderPosition() <= QAbstractSlider::minimum(), sliderPosition() >= QAbstractSlider::maximum()};
}

void WindowScrollBar::sliderChange(SliderChange change) {
    if (change != SliderValueChange) {
        QScrollBar::sliderChange(change);
        return;
    }
    // The comparison is with the shape last painted, not the previous value, so moves of less than
    // a pixel add up until the thumb's rectangle really differs. Reaching or leaving an end goes
    // to the base class, which repaints the whole bar.
    const ThumbShape thumb = Thumb();
    if (thumb == drawn) return;
    if (thumb.atStart == drawn.atStart && thumb.atEnd == drawn.atEnd) {
        update(drawn.rect.united(thumb.rect));
    } else {
        QScrollBar::sliderChange(change);
    }
}

void WindowScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    drawn = Thumb();
}

void WindowScrollBar::OnAction(int action) {
    switch (action) {
    case SliderSingleStepAdd:
        Request(SB_LINEDOWN);
        break;
    case SliderSingleStepSub:
        Request(SB_LINEUP);
        break;
    case SliderPageStepAdd:
        Request(SB_PAGEDOWN);
        break;
    case SliderPageStepSub:
        Request(SB_PAGEUP);
        break;
    case SliderMove:
        Request(SB_THUMBTRACK, sliderPosition());
        return;
    default:
        return;
    }
    // The button may stay down and repeat the action, so SB_ENDSCROLL waits for the mouse release.
    // SliderMove returns earlier because OnReleased ends a drag.
    endPending = true;
    // Qt has already advanced the slider position and takes it as the value once this slot
    // returns. Putting the stored position back keeps the thumb still until the program answers.
    setSliderPosition(position);
}

void WindowScrollBar::OnReleased() {
    Request(SB_THUMBPOSITION, sliderPosition());
    Request(SB_ENDSCROLL);
    // The slider is no longer down here, so the thumb goes back to the stored position. The
    // requests above are only posted and have not been handled yet.
    ShowProgramState();
}

void WindowScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    if (!endPending) return;
    endPending = false;
    Request(SB_ENDSCROLL);
}

void WindowScrollBar::wheelEvent(QWheelEvent* event) {
    event->accept();
    const QPoint delta = event->angleDelta();
    wheelRemainder += delta.y() != 0 ? delta.y() : delta.x();
    // Division truncates toward zero, so the remainder keeps its sign: 180 gives one notch and
    // leaves 60, -180 gives -1 and leaves -60. Fine-grained devices thus build up a notch over
    // several events.
    const int notches = wheelRemainder / kWheelNotch;
    wheelRemainder -= notches * kWheelNotch;
    if (notches == 0 || !isEnabled()) return;
    const bool byPage = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
    const WORD code = notches > 0 ? (byPage ? SB_PAGEUP : SB_LINEUP) : (byPage ? SB_PAGEDOWN : SB_LINEDOWN);
    const int steps = std::abs(notches) * (byPage ? 1 : QApplication::wheelScrollLines());
    for (int i = 0; i < steps; ++i) Request(code);
    Request(SB_ENDSCROLL);
}

void WindowScrollBar::Request(WORD code, int trackPosition) {
    // Only the low 16 bits of the position fit in the message, so 70000 arrives as 4464. During a
    // drag, Read gives the full value in nTrackPos.
    PostMessageW(owner, WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(trackPosition)), 0);
}
