#include "platform/win32/windows/detail/input_mapper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

#include "platform/messages/input_messages.h"
#include "platform/win32/base/messages.h"
#include "platform/win32/queue/message_queue.h"
#include "platform/win32/windows/key_state.h"
#include "platform/win32/windows/window_object.h"
#include "platform/win32/windows/window_table.h"

namespace {

// The nearest of the layer's windows whose client area holds `widget`, or null (also for
// a top-level window's frame and scroll bar).
WindowObject* OwnWindowAt(QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (WindowObject* own = WindowTable::Instance().FindByClientWidget(widget)) return own;
        if (widget->isWindow()) return nullptr;
    }
    return nullptr;
}

bool PostRightButtonUp(QWidget* receiver, const QMouseEvent& event) {
    if (OwnWindowAt(receiver) == nullptr) return false;
    const QPoint global = event.globalPosition().toPoint();
    WindowObject* target = OwnWindowAt(QApplication::widgetAt(global));
    if (target == nullptr) return false;
    WindowMessage release;
    if (!MessageOfMouseEvent(event, target->ClientWidget()->mapFromGlobal(global), &release)) return false;
    MessageQueue::Instance().Post(MSG{target->Handle(), release.message, release.wParam, release.lParam, MessageTime(), {global.x(), global.y()}});
    return true;
}

uint8_t ModifiersOf(const QKeyEvent& event) {
    uint8_t modifiers = 0;
    if ((event.modifiers() & Qt::ShiftModifier) != 0) modifiers |= kShiftHeld;
    if ((event.modifiers() & Qt::ControlModifier) != 0) modifiers |= kControlHeld;
    return modifiers;
}

// The player's own keys: Alt+Enter, the characters <, >, /, * and #, Space, Escape, the arrows
// without Shift, Page Up, Page Down, Home, m, f, i, j, v, q, 0 and 9 alone, and Ctrl+W.
// Everything else stays with the focused control, so a text still selects and copies (Ctrl+A,
// Ctrl+C, Ctrl+Insert, Shift with the arrows) and moves its caret.
bool PlayerTakes(const WindowMessage& key, uint8_t modifiers) {
    if (key.message == WM_SYSKEYDOWN) return key.wParam == VK_RETURN;
    if (key.message == WM_CHAR) {
        return key.wParam == '<' || key.wParam == '>' || key.wParam == '/' || key.wParam == '*' || key.wParam == '#';
    }
    if (key.message != WM_KEYDOWN && key.message != WM_KEYUP) return false;
    const bool shift = (modifiers & kShiftHeld) != 0;
    const bool control = (modifiers & kControlHeld) != 0;
    switch (key.wParam) {
        case VK_SPACE:
        case VK_ESCAPE:
            return true;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            return !shift;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case 'M':
        case 'F':
        case 'I':
        case 'J':
        case 'V':
        case 'Q':
        case '0':
        case '9':
            return !shift && !control;
        case 'W':
            return control && !shift;
        default:
            return false;
    }
}

// A key the player takes, on any of a top-level window's controls, goes to that window, so
// the keys act on the window whichever control has the focus; the controls never see it (a
// focused button would click on Space a second time). The letters and arrows carry the Shift
// and Ctrl state for GetKeyState; Alt+Enter carries none.
bool PostKey(QWidget* receiver, const QKeyEvent& event) {
    WindowMessage key;
    if (!MessageOfKeyEvent(event, &key) || !PlayerTakes(key, ModifiersOf(event))) return false;
    WindowObject* target = WindowTable::Instance().FindByWidget(receiver->window());
    if (target == nullptr || target->Parent() != nullptr) return false;
    const uint8_t modifiers = key.message == WM_SYSKEYDOWN ? 0 : ModifiersOf(event);
    MessageQueue::Instance().Post(MSG{target->Handle(), key.message, key.wParam, key.lParam, MessageTime(), {0, 0}}, modifiers);
    return true;
}

class InputMapper final : public QObject {
protected:
    // Consuming the event on its first widget keeps propagation from posting it twice;
    // events addressed to Qt's windows rather than widgets pass, so Qt's own mouse
    // bookkeeping stays intact.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            return mouse.button() == Qt::RightButton && PostRightButtonUp(static_cast<QWidget*>(watched), mouse);
        }
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            return PostKey(static_cast<QWidget*>(watched), static_cast<const QKeyEvent&>(*event));
        }
        return false;
    }
};

}  // namespace

void InstallInputMapper() {
    static InputMapper* mapper = nullptr;
    if (mapper != nullptr) return;
    mapper = new InputMapper;
    qApp->installEventFilter(mapper);
}
