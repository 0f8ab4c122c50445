// Window, control and class styles, show states and creation defaults.
#pragma once

#include "platform/com/types.h"

// Numbers that window creation and display calls take. The WS_ styles lie in the upper 16 bits and
// the ES_, SS_ and BS_ styles in the lower, so one DWORD can carry both sorts. CS_ values repeat
// bits of ES_ values and belong in a class's style field. The SW_ values are plain numbers to
// compare, not bits to combine.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_READONLY = 0x0800;

// Zero, so a mask can't test for it.
constexpr DWORD SS_LEFT = 0x0000;

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_FLAT = 0x8000;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

// The lowest int, -2147483648, which stands apart from usable coordinates.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr UINT SW_HIDE = 0;
constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_SHOWMINIMIZED = 2;
constexpr UINT SW_SHOWMAXIMIZED = 3;
constexpr UINT SW_MINIMIZE = 6;
constexpr UINT SW_SHOWNA = 8;
constexpr UINT SW_FORCEMINIMIZE = 11;
