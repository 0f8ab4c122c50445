// The desktop's monitors: the one that holds a rectangle, and its bounds and work area. Every
// coordinate is in screen pixels. GUI thread only.
#pragma once

#include "platform/win32/base/types.h"

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

constexpr DWORD MONITOR_DEFAULTTONULL = 0x00000000;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 0x00000001;
constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;  // the part of the monitor inside the window manager's work area
    DWORD dwFlags;
};

// The monitor that shares the largest area with `rect` (the primary among equals); where none
// does, the primary with MONITOR_DEFAULTTOPRIMARY, else null. A handle stays good until the
// monitors change.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
// `info->cbSize` must be sizeof(MONITORINFO).
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
