/*
 * Keeps one byte of modifier bits belonging to the key message last taken. GetKeyState answers
 * from that snapshot, while HeldModifiers asks Qt for the current state.
 */
#include "platform/win32/windows/key_state.h"

#include <QGuiApplication>

#include "platform/win32/base/messages.h"

namespace {

uint8_t messageKeyState = 0;

}  // namespace

uint8_t HeldModifiers() {
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    uint8_t modifiers = 0;
    if ((held & Qt::ShiftModifier) != 0) modifiers |= kShiftHeld;
    if ((held & Qt::ControlModifier) != 0) modifiers |= kControlHeld;
    if ((held & Qt::AltModifier) != 0) modifiers |= kAltHeld;
    return modifiers;
}

void SetMessageKeyState(uint8_t modifiers) { messageKeyState = modifiers; }

SHORT GetKeyState(int virtualKey) {
    // Another key leaves the mask at 0 and so gives 0; a held modifier gives 0x8000, which is
    // -32768 as a SHORT.
    uint8_t bit = 0;
    if (virtualKey == static_cast<int>(VK_SHIFT)) bit = kShiftHeld;
    if (virtualKey == static_cast<int>(VK_CONTROL)) bit = kControlHeld;
    if (virtualKey == static_cast<int>(VK_MENU)) bit = kAltHeld;
    return (messageKeyState & bit) != 0 ? static_cast<SHORT>(0x8000) : 0;
}
