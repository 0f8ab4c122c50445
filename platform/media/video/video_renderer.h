// The video renderer: one input pin that takes RGB32 pictures, shown each at its time on the
// graph's reference clock by a presenting thread of its own (late frames are dropped), in a
// display of the window system: a child widget of the owner window, or full screen
// (IVideoWindow). Without a display the pictures keep their times but are neither copied nor
// shown, and the pin takes their times alone (MEDIASUBTYPE_LumoraPictureTimes), which the
// source then never converts. With a display that draws subtitles it has a second input,
// "Subtitles", which takes the source's subtitle packets for the display's overlay, drawn over
// each picture at that picture's time. IBasicVideo gives the native size of the connection. It raises
// EC_COMPLETE once the last frame of the stream has had its time, and EC_FULLSCREEN_LOST
// whenever full screen ends. Graph thread (the GUI thread), except where a method says
// otherwise; a renderer whose display has made windows is destroyed on the GUI thread.
#pragma once

#include <memory>

#include "framework/filter_base.h"
#include "platform/dshow/control.h"
#include "platform/dshow/quality.h"
#include "platform/media/video/detail/video_presenter.h"
#include "platform/media/video/video_display.h"
#include "platform/media/video/video_frame_slot.h"

class SubtitleRendererInput;
class VideoRendererInput;

constexpr CLSID CLSID_LumoraVideoRenderer = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x60, 0x03}};

// *renderer receives a new renderer on the display the program links, with one reference owned
// by the caller.
HRESULT CreateVideoRenderer(IBaseFilter** renderer);

class VideoRenderer final : public FilterBase, public IBasicVideo, public IVideoWindow, public IQualProp {
public:
    // Makes the display for the renderer's frame slot (null: no display), which tells the
    // renderer when full screen ends.
    using DisplayFactory = std::unique_ptr<VideoDisplay> (*)(VideoFrameSlot& slot, FullScreenLeft fullScreenLeft);

    // A renderer with no reference yet: the first comes from InnerQueryInterface.
    explicit VideoRenderer(DisplayFactory makeDisplay);
    ~VideoRenderer() override;

    HRESULT InnerQueryInterface(REFIID iid, void** object) override;
    HRESULT QueryInterface(REFIID iid, void** object) override { return FilterBase::QueryInterface(iid, object); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    // Paused with a connection, the state is reached once the first picture is on show:
    // VFW_S_STATE_INTERMEDIATE until then, waiting up to the timeout. Any thread.
    HRESULT GetState(DWORD timeoutMs, FILTER_STATE* current) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    int PinCount() override { return subtitles ? 2 : 1; }
    PinBase* PinAt(int index) override;

    // The connection's size and picture rate; VFW_E_NOT_CONNECTED before a connection, writing
    // nothing.
    HRESULT get_AvgTimePerFrame(REFTIME* seconds) override;
    HRESULT get_VideoWidth(LONG* width) override;
    HRESULT get_VideoHeight(LONG* height) override;

    // Late frames dropped, and frames put on show that the display never took; since the
    // renderer was made. Any thread.
    HRESULT get_FramesDroppedInRenderer(int* frames) override;

    // Passed to the display; E_NOTIMPL without one.
    HRESULT put_WindowStyle(LONG style) override;
    HRESULT put_AutoShow(LONG autoShow) override;
    HRESULT put_Visible(LONG visible) override;
    HRESULT get_Visible(LONG* visible) override;
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT put_MessageDrain(OAHWND drain) override;
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT get_FullScreenMode(LONG* mode) override;
    HRESULT put_FullScreenMode(LONG mode) override;

private:
    template <class Call>
    HRESULT OnDisplay(Call call);
    void FramePublished();
    void StreamEnded();

    CriticalSection filterLock;
    VideoFrameSlot slot;
    // Destroyed after the presenter, which reports frames to it.
    std::unique_ptr<VideoDisplay> display;
    VideoPresenter presenter;
    std::unique_ptr<VideoRendererInput> input;
    // With a display that draws subtitles.
    std::unique_ptr<SubtitleRendererInput> subtitles;
};
