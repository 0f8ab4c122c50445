// A desktop of rectangles behind the window-system calls of the placement and the escape,
// and a scripted sequence of random draws, so that their arithmetic can be checked exactly.
#pragma once

#include <deque>
#include <vector>

#include "platform/win32/desktop/desktop_backend.h"

struct ScriptedWindow {
    HWND handle;
    RECT rect;
    bool visible = true;
};

class ScriptedDesktop final : public DesktopBackend {
public:
    // Installs itself and the draw script; the destructor puts the real ones back.
    ScriptedDesktop();
    ~ScriptedDesktop();
    ScriptedDesktop(const ScriptedDesktop&) = delete;
    ScriptedDesktop& operator=(const ScriptedDesktop&) = delete;

    // Adds a window on top of the others; the main window is one of them too.
    HWND AddWindow(const RECT& rect, bool visible = true);
    ScriptedWindow& Window(HWND handle);

    // Draws are taken from the front; when the script runs out a test failure is recorded
    // and 0 is drawn.
    void Script(std::vector<int> draws);
    int DrawsTaken() const { return drawsTaken; }
    size_t DrawsLeft() const { return draws.size(); }
    int MeasuresTaken() const { return enumerations; }

    RECT workArea = {0, 0, 1000, 800};
    // One monitor at the screen's origin unless a test lays out others.
    std::vector<MONITORINFO> monitors = {
        MONITORINFO{sizeof(MONITORINFO), {0, 0, 1000, 800}, {0, 0, 1000, 800}, MONITORINFOF_PRIMARY}};
    int frameX = 1;
    int frameY = 5;
    int caption = 20;
    int scrollBarWidth = 16;
    HWND active = nullptr;
    UINT showState = 1;
    bool placementFails = false;
    std::vector<RECT> moves;

    BOOL EnumWindows(WNDENUMPROC callback, LPARAM context) override;
    BOOL IsWindowVisible(HWND window) override;
    BOOL GetWindowRect(HWND window, RECT* rect) override;
    BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) override;
    HWND GetActiveWindow() override;
    BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) override;
    BOOL GetWorkArea(RECT* area) override;
    int GetSystemMetrics(int index) override;
    std::vector<MONITORINFO> Monitors() override { return monitors; }

private:
    int NextDraw();

    std::vector<ScriptedWindow> windows;
    std::deque<int> draws;
    int drawsTaken = 0;
    int enumerations = 0;
};
