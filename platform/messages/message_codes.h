// The window messages that both the window system and the media engine's video display post:
// the input messages with the codes their parameters carry, and the close request.
#pragma once

#include "platform/com/types.h"

constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;

// Virtual-key codes (wParam of the key messages); letters and digits are their ASCII codes.
constexpr UINT_PTR VK_RETURN = 0x0D;
constexpr UINT_PTR VK_SHIFT = 0x10;
constexpr UINT_PTR VK_CONTROL = 0x11;
constexpr UINT_PTR VK_MENU = 0x12;
constexpr UINT_PTR VK_ESCAPE = 0x1B;
constexpr UINT_PTR VK_SPACE = 0x20;
constexpr UINT_PTR VK_PRIOR = 0x21;
constexpr UINT_PTR VK_NEXT = 0x22;
constexpr UINT_PTR VK_HOME = 0x24;
constexpr UINT_PTR VK_LEFT = 0x25;
constexpr UINT_PTR VK_UP = 0x26;
constexpr UINT_PTR VK_RIGHT = 0x27;
constexpr UINT_PTR VK_DOWN = 0x28;

// Button messages' wParam: the buttons and keys held.
constexpr UINT_PTR MK_LBUTTON = 0x0001;
constexpr UINT_PTR MK_RBUTTON = 0x0002;
constexpr UINT_PTR MK_SHIFT = 0x0004;
constexpr UINT_PTR MK_CONTROL = 0x0008;
constexpr UINT_PTR MK_MBUTTON = 0x0010;

// WM_MOUSEWHEEL: the signed turn in the high word of wParam (the held buttons and keys in the
// low word), in these units per notch; lParam the pointer on the screen.
constexpr int WHEEL_DELTA = 120;

// Key messages' lParam: a repeat count of 1, the context code (Alt held), the previous key
// state (set for a repeated press and every release) and the transition state (a release).
constexpr LONG_PTR kKeyStroke = 1;
constexpr LONG_PTR kKeyAltContext = LONG_PTR{1} << 29;
constexpr LONG_PTR kKeyWasDown = LONG_PTR{1} << 30;
constexpr LONG_PTR kKeyReleasing = LONG_PTR{1} << 31;
