// How the media engine reaches the window system without depending on it: the application
// installs a host, and the graph posts its event notifications (and the widget display finds
// the video's owner window) through it.
#pragma once

#include <vector>

#include "platform/com/types.h"
#include "platform/dshow/control.h"

class QWidget;

class WindowHost {
public:
    // Posts a message to the window's queue; false when the window is gone. Any thread.
    virtual bool PostToWindow(OAHWND window, UINT message, UINT_PTR wParam, LONG_PTR lParam) = 0;
    // The widget behind a window of the application, or null. GUI thread.
    virtual QWidget* WidgetOf(OAHWND window) = 0;
    // The widgets that the window lays over its video (notes that take no input), which the
    // full-screen video shows over its picture while it stands in for the window. The window
    // owns them: whoever moves one elsewhere puts it back as soon as that ends, and before
    // anything it was moved into goes. GUI thread.
    virtual std::vector<QWidget*> OverlaysOf(OAHWND window) = 0;

protected:
    ~WindowHost() = default;
};

// Installs the host (null removes it); it must outlive every graph that may post. Called by
// the application at start-up, before graphs exist.
void SetWindowHost(WindowHost* host);
// The installed host or null. Any thread.
WindowHost* CurrentWindowHost();
