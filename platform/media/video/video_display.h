// Where the video renderer's pictures are shown: the window side of IVideoWindow behind an
// interface, so the renderer itself needs no window system. The program picks the display
// when it links: CreateVideoDisplay comes from the display library it links, the widgets of
// platform/media/widget_display or none at all from platform/media/no_display; with none the
// renderer plays its pictures on time and shows them nowhere.
#pragma once

#include <functional>
#include <memory>

#include "platform/com/hresult.h"
#include "platform/dshow/control.h"

class SubtitleOverlay;
class VideoFrameSlot;

class VideoDisplay {
public:
    virtual ~VideoDisplay() = default;

    // The IVideoWindow calls, with their meaning and results. GUI thread.
    virtual HRESULT SetOwner(OAHWND owner) = 0;
    virtual HRESULT SetMessageDrain(OAHWND drain) = 0;
    virtual HRESULT SetWindowStyle(LONG style) = 0;
    virtual HRESULT SetAutoShow(bool autoShow) = 0;
    virtual HRESULT SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
    virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
    virtual HRESULT SetFullScreen(bool fullScreen) = 0;
    virtual bool FullScreen() const = 0;

    // The renderer leaves the stopped state: a display that shows itself automatically does
    // so now. GUI thread.
    virtual void Starting() = 0;

    // A new picture waits in the slot. Never blocks and never waits for the GUI thread.
    // Presenting thread.
    virtual void FrameReady() = 0;

    // What draws subtitles over the pictures, which lives as long as the display; null for
    // a display that draws none.
    virtual SubtitleOverlay* Subtitles() { return nullptr; }
};

// Called on the GUI thread whenever full screen ends, whichever way (SetFullScreen(false),
// hiding, or the user's own key on the full-screen window).
using FullScreenLeft = std::function<void()>;

// Makes the display for a renderer whose pictures arrive in `slot` (which outlives it), or
// null for a program that shows no pictures. The display is destroyed on the GUI thread.
// Defined by the display library the program links.
std::unique_ptr<VideoDisplay> CreateVideoDisplay(VideoFrameSlot& slot, FullScreenLeft fullScreenLeft);
