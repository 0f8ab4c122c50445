// Input as the window messages it becomes, the one translation for the window system and the
// video display alike: button presses and releases (a double click is a second press) with
// the held buttons and keys in wParam and the point in lParam, the wheel's turns, and key
// presses and releases with their virtual-key codes, as WM_SYSKEYDOWN and WM_SYSKEYUP while
// Alt is held (so Alt+Enter is WM_SYSKEYDOWN with VK_RETURN). A key without a virtual-key code
// that types one character, without Ctrl or Alt, becomes WM_CHAR with it as it is pressed (and
// repeated), so a character means the same on every keyboard layout ("/" and "*" on the keypad
// or not); its release becomes nothing, as do mouse moves and the other keys. Which messages
// are posted, and to which window, each
// caller decides. Any thread.
#pragma once

#include <QPoint>

#include "platform/com/types.h"

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

struct WindowMessage {
    UINT message = 0;
    UINT_PTR wParam = 0;
    LONG_PTR lParam = 0;
};

// The message of a button event at `point` (in the receiving window's client coordinates);
// false for an event that is none.
bool MessageOfMouseEvent(const QMouseEvent& event, QPoint point, WindowMessage* message);
// WM_MOUSEWHEEL for a turn of the wheel (its vertical turn, else its horizontal one, as a
// wheel without a vertical axis gives); false for one of no turn.
bool MessageOfWheelEvent(const QWheelEvent& event, WindowMessage* message);
// The message of a key press or release; false for one that is none.
bool MessageOfKeyEvent(const QKeyEvent& event, WindowMessage* message);
