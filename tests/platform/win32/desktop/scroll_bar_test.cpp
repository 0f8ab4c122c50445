/*
 * Drives a window's vertical scroll bar with pointer input sent by xdotool and checks the
 * WM_VSCROLL requests that come back, the limits SetScrollInfo puts on a position, and the area a
 * move repaints. The fixture opens a window, gives its bar a range and waits until it is on the
 * screen. Tests then locate a piece of the bar with Part, build commands with At and read the
 * answers through RequestsAfter. Those messages are retrieved without being dispatched, so no
 * window procedure answers them, and the position changes when a test itself calls SetScrollInfo.
 */
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "platform/win32/base/messages.h"
#include "platform/win32/base/styles.h"
#include "platform/win32/classes/window.h"
#include "platform/win32/desktop/scroll_bar.h"
#include "platform/win32/windows/widget_host.h"
#include "tests/platform/win32/paint_recorder.h"
#include "tests/platform/win32/window_test_fixture.h"

namespace {

// The two halves of a WM_VSCROLL wParam: the SB_ code from the low word, the position from the
// high word. Sixteen bits are just enough for the 0..65535 range used here.
struct Request {
    WORD code;
    WORD position;
};

// The player's seek bar: 0..65535, a page of 1.
SCROLLINFO SeekBar(int position) {
    // The last position a bar can take is nMax - nPage + 1, so a page of 1 keeps 65535 itself
    // reachable.
    return SCROLLINFO{
        sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 65535, 1, position, 0};
}

class ScrollBar : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends that function but not this one, so it
        // is checked before a window is made.
        if (IsSkipped() || HasFatalFailure()) return;
        window = CreateTopLevel(RECT{100, 100, 500, 500});
        SetScrollInfo(window, SB_VERT, &program, TRUE);
        const uint32_t native = NativeIdOf(window);
        // xdotool needs screen coordinates, so the tests wait until the window is viewable and its
        // frame is known.
        ASSERT_TRUE(PumpUntil([&] { return X().IsViewable(native) && X().Frame(native).has_value(); }));
        PumpFor(std::chrono::milliseconds(100));
    }

    // The search starts at the parent of the window's own widget, because the bar is not looked
    // for inside that widget. findChild gives null when there is none, so callers need a window
    // that has a scroll bar.
    QScrollBar* Bar() const { return WidgetOfWindow(window)->parentWidget()->findChild<QScrollBar*>(); }

    // Where a part of the scroll bar is on the screen.
    QRect Part(QStyle::SubControl part) const {
        // The option is filled from the bar's public getters, since initStyleOption is protected
        // in QScrollBar. The answer holds for the value at the time of the call: once the position
        // changes, the thumb and the trough parts must be asked for again.
        QScrollBar* bar = Bar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QRect local = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
        return QRect(bar->mapToGlobal(local.topLeft()), local.size());
    }

    // Moves the pointer to `point`, then does `then` (xdotool commands).
    static std::vector<std::string> At(QPoint point, std::initializer_list<std::string> then) {
        // Point (10, 20) with {"click", "1"} gives "mousemove 10 20 click 1", a single xdotool
        // command chain.
        std::vector<std::string> commands{"mousemove", std::to_string(point.x()), std::to_string(point.y())};
        commands.insert(commands.end(), then);
        return commands;
    }

    // Every WM_VSCROLL that arrives until SB_ENDSCROLL.
    std::vector<Request> RequestsAfter(const std::vector<std::string>& xdotool) {
        EXPECT_TRUE(Xdotool(xdotool));
        std::vector<Request> requests;
        // If SB_ENDSCROLL does not come within five seconds, whatever has arrived is returned, so
        // a lost end fails the comparison instead of hanging the test.
        const std::vector<MSG> messages =
            CollectMessages([](const MSG& m) { return m.message == WM_VSCROLL && LOWORD(m.wParam) == SB_ENDSCROLL; },
                            std::chrono::seconds(5));
        for (const MSG& message : messages) {
            if (message.message != WM_VSCROLL) continue;
            EXPECT_EQ(message.hwnd, window);
            // A window's own scroll bar sends 0 here; a scroll bar control would send its handle.
            EXPECT_EQ(message.lParam, 0);
            requests.push_back(Request{LOWORD(message.wParam), HIWORD(message.wParam)});
        }
        return requests;
    }

    std::vector<WORD> Codes(const std::vector<Request>& requests) const {
        std::vector<WORD> codes;
        for (const Request& request : requests) codes.push_back(request.code);
        return codes;
    }

    // Reads the position back through the Win32 call, to be compared with the value the Qt widget
    // shows.
    int ProgramPosition() {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(window, SB_VERT, &info);
        return info.nPos;
    }

    HWND window = nullptr;
    // What the program last told the bar. Its flags name range, page and position, so passing it
    // on again sets all three.
    SCROLLINFO program = SeekBar(0);
};

TEST_F(ScrollBar, ANewPositionRepaintsOnlyWhereTheThumbIsDrawn) {
    QScrollBar* bar = Bar();
    program.nPos = 1000;
    SetScrollInfo(window, SB_VERT, &program, TRUE);
    // Finishes the repaint of the move to 1000 before the recorder is installed; otherwise it
    // would be counted as painted by the ticks.
    PaintDue();
    // Part gives screen coordinates, while paint regions are in the widget's own, hence the shift
    // back by the bar's origin.
    const QRect oldThumb = Part(QStyle::SC_ScrollBarSlider).translated(-bar->mapToGlobal(QPoint(0, 0)));
    PaintRecorder recorder(bar);
    // A second of the player's ticks through an hour of media moves the thumb by no pixel.
    for (int tick = 1; tick <= 10; ++tick) {
        program.nPos = 1000 + tick * 2;
        SetScrollInfo(window, SB_VERT, &program, TRUE);
    }
    PaintDue();
    EXPECT_TRUE(recorder.Painted().isEmpty()) << "the thumb did not move";

    program.nPos = 32768;
    SetScrollInfo(window, SB_VERT, &program, TRUE);
    PaintDue();
    const QRect newThumb = Part(QStyle::SC_ScrollBarSlider).translated(-bar->mapToGlobal(QPoint(0, 0)));
    // Nothing was recorded during the ticks, so this region comes from the one long move.
    const QRegion painted = recorder.Painted();
    // The difference is empty exactly when the painted region covers the whole thumb.
    EXPECT_TRUE((QRegion(oldThumb) - painted).isEmpty()) << "where the thumb was";
    EXPECT_TRUE((QRegion(newThumb) - painted).isEmpty()) << "where it is now";
    const QRect arrow = Part(QStyle::SC_ScrollBarAddLine).translated(-bar->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE((painted & arrow).isEmpty()) << "the arrows are not drawn again";
}

TEST_F(ScrollBar, SetScrollInfoKeepsThePositionInItsRangeAndReturnsIt) {
    SCROLLINFO info = SeekBar(70000);
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), 65535);
    info.nPos = -5;
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), 0);
    // The last position is 100 - 10 + 1 = 91, so 95 is cut to 91.
    info = SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), 91) << "the last position leaves room for the page";
    SCROLLINFO read{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &read));
    EXPECT_EQ(read.nMin, 0);
    EXPECT_EQ(read.nMax, 100);
    EXPECT_EQ(read.nPage, 10u);
    EXPECT_EQ(read.nPos, 91);
    // With SIF_POS alone the zeros given for range and page are ignored; if they were used, the
    // range 0..0 could not hold 40.
    info = SCROLLINFO{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 40, 0};
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), 40) << "only the named fields change";
    // A cbSize that does not match the structure is refused: the result is 0, not the 40 still
    // set.
    info.cbSize = 20;
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), 0);
    HWND plain = CreateTopLevel(RECT{0, 0, 200, 200}, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(SetScrollInfo(plain, SB_VERT, &program, TRUE), 0) << "no WS_VSCROLL, no scroll bar";
}

TEST_F(ScrollBar, ArrowsAskForLineStepsAndLeaveTheThumb) {
    const std::vector<Request> down = RequestsAfter(At(Part(QStyle::SC_ScrollBarAddLine).center(), {"click", "1"}));
    EXPECT_EQ(Codes(down), (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
    // 30000 is away from both ends, so a thumb that followed the click by itself would show in the
    // value.
    program = SeekBar(30000);
    SetScrollInfo(window, SB_VERT, &program, TRUE);
    const std::vector<Request> up = RequestsAfter(At(Part(QStyle::SC_ScrollBarSubLine).center(), {"click", "1"}));
    EXPECT_EQ(Codes(up), (std::vector<WORD>{SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(Bar()->value(), 30000) << "the thumb moves only when the program says";
    EXPECT_EQ(ProgramPosition(), 30000);
}

TEST_F(ScrollBar, TroughAsksForPageSteps) {
    // At position 0 the free trough lies below the thumb, and at 65535 above it, so each click has
    // room to land.
    const QRect below = Part(QStyle::SC_ScrollBarAddPage);
    EXPECT_EQ(Codes(RequestsAfter(At(below.center(), {"click", "1"}))), (std::vector<WORD>{SB_PAGEDOWN, SB_ENDSCROLL}));
    program = SeekBar(65535);
    SetScrollInfo(window, SB_VERT, &program, TRUE);
    const QRect above = Part(QStyle::SC_ScrollBarSubPage);
    EXPECT_EQ(Codes(RequestsAfter(At(above.center(), {"click", "1"}))), (std::vector<WORD>{SB_PAGEUP, SB_ENDSCROLL}));
    EXPECT_EQ(Bar()->value(), 65535);
}

TEST_F(ScrollBar, DraggingTheThumbTracksThenGivesThePositionOnRelease) {
    const QRect thumb = Part(QStyle::SC_ScrollBarSlider);
    const QRect groove = Part(QStyle::SC_ScrollBarGroove);
    const QPoint start = thumb.center();
    const int middle = groove.center().y();
    std::vector<std::string> drag = At(start, {"mousedown", "1"});
    // Steps of 10 pixels with short pauses make the drag a run of moves rather than one jump.
    for (int y = start.y() + 10; y < middle; y += 10) {
        drag.insert(drag.end(), {"mousemove", std::to_string(start.x()), std::to_string(y), "sleep", "0.02"});
    }
    drag.insert(drag.end(),
                {"mousemove", std::to_string(start.x()), std::to_string(middle), "sleep", "0.05", "mouseup", "1"});
    const std::vector<Request> requests = RequestsAfter(drag);
    // One SB_THUMBTRACK at least, then SB_THUMBPOSITION and SB_ENDSCROLL; the indexing from the
    // end below relies on it.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests.back().code, SB_ENDSCROLL);
    const Request& released = requests[requests.size() - 2];
    EXPECT_EQ(released.code, SB_THUMBPOSITION);
    // The tolerance is 65535 / 20 = 3276, about five percent of the range.
    EXPECT_NEAR(released.position, 32767, 65535 / 20) << "the thumb was let go in the middle";
    WORD last = 0;
    for (size_t i = 0; i + 2 < requests.size(); ++i) {
        EXPECT_EQ(requests[i].code, SB_THUMBTRACK);
        EXPECT_GE(requests[i].position, last) << "tracking follows the pointer down";
        last = requests[i].position;
    }
    EXPECT_EQ(last, released.position);
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(Bar()->value(), 0) << "back where the program put it";
    program.nPos = released.position;
    SetScrollInfo(window, SB_VERT, &program, TRUE);
    EXPECT_EQ(Bar()->value(), released.position);
}

TEST_F(ScrollBar, WheelAsksForTheDesktopsLinesPerNotch) {
    const QPoint middle = Part(QStyle::SC_ScrollBarGroove).center();
    // With a setting of 3, one notch must give SB_LINEDOWN three times and a single SB_ENDSCROLL.
    // X reports the wheel as buttons: 5 is down, 4 is up.
    std::vector<WORD> down(static_cast<size_t>(QApplication::wheelScrollLines()), SB_LINEDOWN);
    down.push_back(SB_ENDSCROLL);
    EXPECT_EQ(Codes(RequestsAfter(At(middle, {"click", "5"}))), down);
    std::vector<WORD> up(static_cast<size_t>(QApplication::wheelScrollLines()), SB_LINEUP);
    up.push_back(SB_ENDSCROLL);
    EXPECT_EQ(Codes(RequestsAfter(At(middle, {"click", "4"}))), up);
    EXPECT_EQ(Bar()->value(), 0);
}

TEST_F(ScrollBar, WheelWithShiftAsksForAPage) {
    const QPoint middle = Part(QStyle::SC_ScrollBarGroove).center();
    // Shift is released in the same chain, so it does not stay down for later input.
    EXPECT_EQ(Codes(RequestsAfter(At(middle, {"keydown", "shift", "click", "5", "keyup", "shift"}))),
              (std::vector<WORD>{SB_PAGEDOWN, SB_ENDSCROLL}));
}

TEST_F(ScrollBar, MiddleClickInTheTroughTakesTheThumbThere) {
    const QRect groove = Part(QStyle::SC_ScrollBarGroove);
    const QPoint threeQuarters(groove.center().x(), groove.top() + groove.height() * 3 / 4);
    const std::vector<Request> requests = RequestsAfter(At(threeQuarters, {"click", "2"}));
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.back().code, SB_ENDSCROLL);
    EXPECT_EQ(requests[requests.size() - 2].code, SB_THUMBPOSITION);
    // The expected position is 65535 * 3 / 4 = 49151, give or take 3276.
    EXPECT_NEAR(requests[requests.size() - 2].position, 65535 * 3 / 4, 65535 / 20);
}

}  // namespace
