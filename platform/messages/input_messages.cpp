/*
 * Turns Qt button, wheel and key events into window messages. Each public function first turns
 * away events that have no message, returning false and leaving the caller's WindowMessage as it
 * was, and then fills it in place. Mouse and wheel events share the helpers that pack the held
 * state and the point. Keys are looked up by virtual-key code, and a pressed key without one is
 * tried as a typed character. Nothing is kept between calls.
 */
#include "platform/messages/input_messages.h"

#include <QKeyEvent>
#include <algorithm>
#include <cstdint>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/messages/message_codes.h"

namespace {

struct KeyCode {
    int qtKey;
    UINT_PTR virtualKey;
};

// Several Qt keys may share a code. Qt reports Shift+Tab as a key of its own, Key_Backtab, which
// needs an entry here to arrive as Tab.
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, 0x08},    {Qt::Key_Tab, 0x09},         {Qt::Key_Backtab, 0x09},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},   {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, 0x13},        {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, 0x23},         {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},       {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
};

// Leaves *code untouched when the key has none, so MessageOfKeyEvent can pass its message's wParam
// directly and still fall back to CharacterOf.
bool VirtualKeyOf(int key, UINT_PTR* code) {
    // Digits and letters share their codes with ASCII; F1 to F24 are consecutive.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        *code = static_cast<UINT_PTR>(key);
        return true;
    }
    // F5 is four past F1, so it gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        *code = 0x70 + static_cast<UINT_PTR>(key - Qt::Key_F1);
        return true;
    }
    for (const KeyCode& entry : kKeyCodes) {
        if (entry.qtKey == key) {
            *code = entry.virtualKey;
            return true;
        }
    }
    return false;
}

bool ButtonMessage(Qt::MouseButton button, bool pressed, UINT* message) {
    switch (button) {
    case Qt::LeftButton:
        *message = pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        return true;
    case Qt::RightButton:
        *message = pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        return true;
    case Qt::MiddleButton:
        *message = pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        return true;
    default:
        return false;
    }
}

// Qt's buttons() already counts the button of a press and no longer that of a release: a left
// press with Shift held gives 0x0001 | 0x0004 = 0x0005, its release 0x0004.
UINT_PTR HeldState(const QSinglePointEvent& event) {
    UINT_PTR held = 0;
    if ((event.buttons() & Qt::LeftButton) != 0) held |= MK_LBUTTON;
    if ((event.buttons() & Qt::RightButton) != 0) held |= MK_RBUTTON;
    if ((event.buttons() & Qt::MiddleButton) != 0) held |= MK_MBUTTON;
    if ((event.modifiers() & Qt::ShiftModifier) != 0) held |= MK_SHIFT;
    if ((event.modifiers() & Qt::ControlModifier) != 0) held |= MK_CONTROL;
    return held;
}

// Signed 16-bit coordinates, x in the low word.
LONG_PTR PointParameter(QPoint point) {
    // Going through uint16_t keeps a negative coordinate from spreading its sign bits over the
    // other word: (-1, 2) becomes 0x0002FFFF.
    const auto x = static_cast<uint16_t>(static_cast<int16_t>(point.x()));
    const auto y = static_cast<uint16_t>(static_cast<int16_t>(point.y()));
    return static_cast<LONG_PTR>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16));
}

// WM_CHAR's lParam is that of the press it comes from.
bool CharacterOf(const QKeyEvent& event, WindowMessage* message) {
    const QString text = event.text();
    // The length test turns away keys that type nothing and characters outside the basic plane,
    // which take two UTF-16 units and would not fit one message.
    if (text.size() != 1 || !text.at(0).isPrint() || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
        return false;
    }
    message->message = WM_CHAR;
    message->wParam = text.at(0).unicode();
    message->lParam = kKeyStroke | (event.isAutoRepeat() ? kKeyWasDown : 0);
    return true;
}

}  // namespace

bool MessageOfMouseEvent(const QMouseEvent& event, QPoint point, WindowMessage* message) {
    const QEvent::Type type = event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    // Everything but a release counts as pressed, since Qt sends MouseButtonDblClick in place of
    // the second press.
    if (!ButtonMessage(event.button(), type != QEvent::MouseButtonRelease, &message->message)) return false;
    message->wParam = HeldState(event);
    message->lParam = PointParameter(point);
    return true;
}

bool MessageOfWheelEvent(const QWheelEvent& event, WindowMessage* message) {
    const QPoint turn = event.angleDelta();
    const int delta = turn.y() != 0 ? turn.y() : turn.x();
    if (delta == 0) return false;
    message->message = WM_MOUSEWHEEL;
    // Clamped before narrowing: a turn of 40000 would otherwise wrap to -25536 and scroll the
    // other way.
    const auto clamped = static_cast<int16_t>(std::clamp(delta, -32768, 32767));
    // One notch back is -120, or 0xFF88 in the high word; with Ctrl held wParam is 0xFF880008.
    message->wParam = (HeldState(event) & 0xFFFF) | (static_cast<UINT_PTR>(static_cast<uint16_t>(clamped)) << 16);
    message->lParam = PointParameter(event.globalPosition().toPoint());
    return true;
}

bool MessageOfKeyEvent(const QKeyEvent& event, WindowMessage* message) {
    const bool pressed = event.type() == QEvent::KeyPress;
    if (!pressed && event.type() != QEvent::KeyRelease) return false;
    if (!VirtualKeyOf(event.key(), &message->wParam)) return pressed && CharacterOf(event, message);
    // The key is tested as well because the modifiers that come with Alt's own release need not
    // include Alt.
    const bool alt = (event.modifiers() & Qt::AltModifier) != 0 || event.key() == Qt::Key_Alt;
    message->message = alt ? (pressed ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (pressed ? WM_KEYDOWN : WM_KEYUP);
    // A plain first press is just 1; a release with Alt held has bits 0, 29, 30 and 31 set,
    // 0xE0000001.
    LONG_PTR stroke = kKeyStroke | (alt ? kKeyAltContext : 0);
    if (!pressed) stroke |= kKeyWasDown | kKeyReleasing;
    if (pressed && event.isAutoRepeat()) stroke |= kKeyWasDown;
    message->lParam = stroke;
    return true;
}
