// The state of the modifier keys as the message being handled saw it: a key message posted
// while Ctrl was held reads Ctrl as down, however long ago the key was let go.
#pragma once

#include "platform/win32/base/types.h"

// Modifier bits a posted key message carries.
enum KeyModifier : uint8_t { kShiftHeld = 1, kControlHeld = 2, kAltHeld = 4 };

// The modifiers held now, as the GUI thread's latest input event has them. GUI thread.
uint8_t HeldModifiers();
// Makes `modifiers` the state that GetKeyState reports, as the loop takes a key message.
// GUI thread.
void SetMessageKeyState(uint8_t modifiers);
// VK_SHIFT, VK_CONTROL or VK_MENU: negative (the high bit set) while down, as of the last
// key message taken from the queue; 0 for any other key. GUI thread.
SHORT GetKeyState(int virtualKey);
