/*
 * Turns Qt button and key events into window messages: message code, wParam and lParam. Both
 * functions outside the anonymous namespace return false for an event they cannot express and
 * leave the caller's message untouched, so it may be posted only after true. No state is kept
 * between events; held buttons and modifiers come from the event itself.
 */
#include "platform/media/widget_display/detail/video_input_messages.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The window system's message codes and flags, as its message loop knows them.
constexpr UINT kKeyDown = 0x0100;
constexpr UINT kKeyUp = 0x0101;
constexpr UINT kSysKeyDown = 0x0104;
constexpr UINT kSysKeyUp = 0x0105;
constexpr UINT kLeftButtonDown = 0x0201;
constexpr UINT kLeftButtonUp = 0x0202;
constexpr UINT kRightButtonDown = 0x0204;
constexpr UINT kRightButtonUp = 0x0205;
constexpr UINT kMiddleButtonDown = 0x0207;
constexpr UINT kMiddleButtonUp = 0x0208;

// Single bits of a mouse message's wParam, so they can be combined: left button with Shift is
// 0x0005.
constexpr UINT_PTR kLeftHeld = 0x0001;
constexpr UINT_PTR kRightHeld = 0x0002;
constexpr UINT_PTR kShiftHeld = 0x0004;
constexpr UINT_PTR kControlHeld = 0x0008;
constexpr UINT_PTR kMiddleHeld = 0x0010;

// Key message lParam: a repeat count of 1, the context code (Alt held), the previous key
// state (a repeat, or any release) and the transition state (a release).
constexpr LONG_PTR kOneStroke = 1;
constexpr LONG_PTR kAltContext = LONG_PTR{1} << 29;
constexpr LONG_PTR kWasDown = LONG_PTR{1} << 30;
constexpr LONG_PTR kReleasing = LONG_PTR{1} << 31;

struct KeyCode {
    int qtKey;
    UINT_PTR virtualKey;
};

// Searched from the top for keys outside the digit, letter and function ranges. Two Qt keys may
// share one code, as Tab and Backtab share 0x09, so a code does not lead back to one Qt key.
constexpr KeyCode kKeyCodes[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Backtab, 0x09},   {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},    {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},      {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},    {Qt::Key_Down, 0x28},      {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
};

bool VirtualKeyOf(int key, UINT_PTR* code) {
    // Digits and letters share their codes with ASCII; F1 to F24 are consecutive.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        *code = static_cast<UINT_PTR>(key);
        return true;
    }
    // F5 lies 4 past F1, giving 0x70 + 4 = 0x74.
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
        *message = pressed ? kLeftButtonDown : kLeftButtonUp;
        return true;
    case Qt::RightButton:
        *message = pressed ? kRightButtonDown : kRightButtonUp;
        return true;
    case Qt::MiddleButton:
        *message = pressed ? kMiddleButtonDown : kMiddleButtonUp;
        return true;
    default:
        return false;
    }
}

// In Qt, buttons() includes the button just pressed but no longer the one just released: a left
// press with Control held gives 0x0009, and its release 0x0008.
UINT_PTR HeldState(const QMouseEvent& event) {
    UINT_PTR held = 0;
    if ((event.buttons() & Qt::LeftButton) != 0) held |= kLeftHeld;
    if ((event.buttons() & Qt::RightButton) != 0) held |= kRightHeld;
    if ((event.buttons() & Qt::MiddleButton) != 0) held |= kMiddleHeld;
    if ((event.modifiers() & Qt::ShiftModifier) != 0) held |= kShiftHeld;
    if ((event.modifiers() & Qt::ControlModifier) != 0) held |= kControlHeld;
    return held;
}

}  // namespace

bool MessageOfMouseEvent(const QMouseEvent& event, QPoint point, WindowMessage* message) {
    const QEvent::Type type = event.type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    // Anything but a release counts as pressed, so a double click goes out as an ordinary
    // button-down.
    if (!ButtonMessage(event.button(), type != QEvent::MouseButtonRelease, &message->message)) return false;
    message->wParam = HeldState(event);
    // Signed 16-bit coordinates, x in the low word.
    const auto x = static_cast<uint16_t>(static_cast<int16_t>(point.x()));
    const auto y = static_cast<uint16_t>(static_cast<int16_t>(point.y()));
    // The unsigned 16-bit steps keep a negative x from spreading its sign bits into y's half: the
    // point (-5, 10) becomes 0xFFFB and 0x000A, packed as 0x000AFFFB.
    message->lParam = static_cast<LONG_PTR>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16));
    return true;
}

bool MessageOfKeyEvent(const QKeyEvent& event, WindowMessage* message) {
    const bool pressed = event.type() == QEvent::KeyPress;
    if (!pressed && event.type() != QEvent::KeyRelease) return false;
    if (!VirtualKeyOf(event.key(), &message->wParam)) return false;
    // The Alt key's own events count as Alt held whether or not the modifiers list it.
    const bool alt = (event.modifiers() & Qt::AltModifier) != 0 || event.key() == Qt::Key_Alt;
    message->message = alt ? (pressed ? kSysKeyDown : kSysKeyUp) : (pressed ? kKeyDown : kKeyUp);
    LONG_PTR stroke = kOneStroke | (alt ? kAltContext : 0);
    // Without Alt, a first press is 0x00000001, an auto-repeat 0x40000001 and a release
    // 0xC0000001; Alt adds 0x20000000.
    if (!pressed) stroke |= kWasDown | kReleasing;
    if (pressed && event.isAutoRepeat()) stroke |= kWasDown;
    message->lParam = stroke;
    return true;
}
