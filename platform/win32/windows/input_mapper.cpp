#include "platform/win32/windows/detail/input_mapper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <utility>

#include "platform/win32/base/messages.h"
#include "platform/win32/queue/message_queue.h"
#include "platform/win32/windows/key_state.h"
#include "platform/win32/windows/window_object.h"
#include "platform/win32/windows/window_table.h"

namespace {

constexpr WPARAM kLeftButtonDown = 0x0001;
constexpr WPARAM kShiftDown = 0x0004;
constexpr WPARAM kControlDown = 0x0008;
constexpr WPARAM kMiddleButtonDown = 0x0010;
// Key message lParam: a repeat count of 1 and the context code (Alt held).
constexpr LPARAM kAltKeyStroke = 1 | (LPARAM{1} << 29);
constexpr LPARAM kRepeatedStroke = LPARAM{1} << 30;

// The nearest of the layer's windows whose client area holds `widget`, or null (also for
// a top-level window's frame and scroll bar).
WindowObject* OwnWindowAt(QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (WindowObject* own = WindowTable::Instance().FindByClientWidget(widget)) return own;
        if (widget->isWindow()) return nullptr;
    }
    return nullptr;
}

WPARAM MouseKeyState(const QMouseEvent& event) {
    WPARAM state = 0;
    if ((event.buttons() & Qt::LeftButton) != 0) state |= kLeftButtonDown;
    if ((event.buttons() & Qt::MiddleButton) != 0) state |= kMiddleButtonDown;
    if ((event.modifiers() & Qt::ShiftModifier) != 0) state |= kShiftDown;
    if ((event.modifiers() & Qt::ControlModifier) != 0) state |= kControlDown;
    return state;
}

LPARAM PointParameter(QPoint point) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(point.x())),
                      static_cast<WORD>(static_cast<SHORT>(point.y())));
}

bool PostRightButtonUp(QWidget* receiver, const QMouseEvent& event) {
    if (OwnWindowAt(receiver) == nullptr) return false;
    const QPoint global = event.globalPosition().toPoint();
    WindowObject* target = OwnWindowAt(QApplication::widgetAt(global));
    if (target == nullptr) return false;
    const QPoint local = target->ClientWidget()->mapFromGlobal(global);
    MessageQueue::Instance().Post(MSG{target->Handle(),
                                      WM_RBUTTONUP,
                                      MouseKeyState(event),
                                      PointParameter(local),
                                      MessageTime(),
                                      {global.x(), global.y()}});
    return true;
}

bool IsAltEnter(const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    return enter && (event.modifiers() & Qt::AltModifier) != 0;
}

bool PostAltEnter(QWidget* receiver, const QKeyEvent& event) {
    WindowObject* target = WindowTable::Instance().FindByWidget(receiver->window());
    if (target == nullptr || target->Parent() != nullptr) return false;
    const LPARAM stroke = kAltKeyStroke | (event.isAutoRepeat() ? kRepeatedStroke : 0);
    MessageQueue::Instance().Post(MSG{target->Handle(), WM_SYSKEYDOWN, VK_RETURN, stroke, MessageTime(), {0, 0}});
    return true;
}

// Virtual-key codes of the keys a player may take (letters share theirs with ASCII); the
// others stay with the controls.
bool VirtualKeyOf(int key, WPARAM* code) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        *code = static_cast<WPARAM>(key);
        return true;
    }
    static constexpr std::pair<int, WPARAM> kNamed[] = {
        {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Right, VK_RIGHT}};
    for (const auto& [qtKey, virtualKey] : kNamed) {
        if (qtKey == key) {
            *code = virtualKey;
            return true;
        }
    }
    return false;
}

uint8_t ModifiersOf(const QKeyEvent& event) {
    uint8_t modifiers = 0;
    if ((event.modifiers() & Qt::ShiftModifier) != 0) modifiers |= kShiftHeld;
    if ((event.modifiers() & Qt::ControlModifier) != 0) modifiers |= kControlHeld;
    return modifiers;
}

// The characters a player may take, whichever keys make them on the keyboard's layout.
bool IsPlayerCharacter(const QKeyEvent& event) {
    const QString text = event.text();
    return text == QStringLiteral("<") || text == QStringLiteral(">");
}

// A character key without Ctrl or Alt: its character as WM_CHAR, on each press and repeat.
bool PostCharacter(WindowObject* target, const QKeyEvent& event) {
    if ((event.modifiers() & Qt::ControlModifier) != 0) return false;
    if (event.type() == QEvent::KeyPress) {
        const LPARAM stroke = 1 | (event.isAutoRepeat() ? kKeyWasDown : 0);
        MessageQueue::Instance().Post(MSG{target->Handle(), WM_CHAR, event.text().at(0).unicode(), stroke, MessageTime(), {0, 0}});
    }
    return true;
}

// A key without Alt on any of a top-level window's controls goes to that window, so the keys
// act on the window whichever control has the focus; the controls never see it (a focused
// button would click on Space a second time).
bool PostKey(QWidget* receiver, const QKeyEvent& event) {
    if ((event.modifiers() & Qt::AltModifier) != 0) return false;
    WindowObject* target = WindowTable::Instance().FindByWidget(receiver->window());
    if (target == nullptr || target->Parent() != nullptr) return false;
    if (IsPlayerCharacter(event)) return PostCharacter(target, event);
    WPARAM code = 0;
    if (!VirtualKeyOf(event.key(), &code)) return false;
    const bool pressed = event.type() == QEvent::KeyPress;
    const LPARAM stroke = 1 | (!pressed || event.isAutoRepeat() ? kKeyWasDown : 0);
    MessageQueue::Instance().Post(
        MSG{target->Handle(), pressed ? WM_KEYDOWN : WM_KEYUP, code, stroke, MessageTime(), {0, 0}}, ModifiersOf(event));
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
            const auto& key = static_cast<const QKeyEvent&>(*event);
            auto* receiver = static_cast<QWidget*>(watched);
            if (event->type() == QEvent::KeyPress && IsAltEnter(key)) return PostAltEnter(receiver, key);
            return PostKey(receiver, key);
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
