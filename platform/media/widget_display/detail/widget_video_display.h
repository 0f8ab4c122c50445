// The video renderer's display on Qt widgets. The video is a child widget of the owner
// window's widget (found through the application's WindowHost), placed in the owner's client
// coordinates; without an owner it is a window of its own. Full screen is a frameless
// top-level widget on the owner's screen that shows the video as large as fits with black
// bars; leaving it shows the child again where it was, and is told to the renderer. The notes
// the owner lays over its video (WindowHost::OverlaysOf) go with the video into full screen,
// at the same place from the top-left, and back into the owner when it ends. Button, wheel
// and key input on the video is posted to the message drain window; Escape also leaves full
// screen, and closing the full-screen window asks the drain window to close.
//
// Widgets (and, when the process has none, the Qt application) are made only when something
// is to be shown, so a graph that nobody asks to show its video opens no window; automatic
// showing when the renderer starts needs an application the process already has. Pictures
// reach the GUI thread through the frame slot and one queued call at a time.
#pragma once

#include <QPointer>
#include <QRect>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/media/subtitles/subtitle_compositor.h"
#include "platform/media/video/video_display.h"
#include "platform/media/video/video_frame_slot.h"

class QEvent;
class QObject;
class QScreen;
class QWidget;
class VideoWidget;

class WidgetVideoDisplay final : public VideoDisplay {
public:
    // `slot` outlives the display; `fullScreenLeft` is called each time full screen ends.
    // Makes nothing yet; any thread.
    WidgetVideoDisplay(VideoFrameSlot& slot, FullScreenLeft fullScreenLeft);
    // Destroys the widgets it made. GUI thread.
    ~WidgetVideoDisplay() override;

    HRESULT SetOwner(OAHWND owner) override;
    HRESULT SetMessageDrain(OAHWND drain) override;
    HRESULT SetWindowStyle(LONG style) override;
    HRESULT SetAutoShow(bool autoShow) override;
    HRESULT SetVisible(bool visible) override;
    bool Visible() const override;
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT SetFullScreen(bool fullScreen) override;
    bool FullScreen() const override { return fullScreen; }
    void Starting() override;
    void FrameReady() override;
    SubtitleOverlay* Subtitles() override { return &subtitles; }

private:
    bool EnsureChild();
    void EnsureNotifier();
    void PlaceChild(QWidget* ownerWidget);
    void LeaveFullScreen();
    void TakeOverlays();
    void ReturnOverlays();
    bool CloseFullScreen();
    QWidget* OwnerWidget() const;
    QScreen* OwnerScreen() const;
    void ShowLatest();
    // Any thread: the subtitles changed, so the picture is drawn again.
    void SubtitlesChanged();
    void Redraw();
    bool Forward(QEvent& event);

    VideoFrameSlot& slot;
    const FullScreenLeft fullScreenLeft;
    VideoFrame shown;  // the frame the widgets draw
    OAHWND owner = 0;
    OAHWND drain = 0;
    LONG style;
    bool autoShow = true;
    bool visible = false;  // as asked for, whatever the owner's own visibility
    bool fullScreen = false;
    bool positionSet = false;
    QRect position;
    QPointer<VideoWidget> child;  // the owner deletes it with itself
    QPointer<VideoWidget> full;
    // The owner's notes while the full-screen window shows them, each with the widget it
    // came from.
    struct Overlay {
        QPointer<QWidget> widget;
        QPointer<QWidget> home;
    };
    std::vector<Overlay> overlays;

    // The presenting thread's way to the GUI thread: a queued call on `notifier`, at most one
    // pending.
    std::mutex notifyLock;
    QObject* notifier = nullptr;  // guarded by notifyLock; lives on the GUI thread
    std::atomic<bool> updatePending{false};
    std::atomic<bool> redrawPending{false};

    // The widgets draw it and the renderer hands it lines; both are gone before it (the
    // widgets with the display's own destructor, the renderer's input before its display).
    SubtitleCompositor subtitles{[this] { SubtitlesChanged(); }};
};
