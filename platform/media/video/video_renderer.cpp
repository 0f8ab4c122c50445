/*
 * Joins the input pins, the presenter and an optional display into one filter. Pause, Run and Stop
 * move the presenter along with the filter state under filterLock; samples reach it through the
 * video input, and its callbacks come back as FramePublished and StreamEnded. The window calls go
 * to the display through OnDisplay, and the size and frame time queries answer from the connected
 * format. Without a display the pictures are still timed and the end of the stream is still
 * reported.
 */
#include "platform/media/video/video_renderer.h"

#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/media/samples/single_pin.h"
#include "platform/media/video/detail/subtitle_renderer_input.h"
#include "platform/media/video/detail/video_renderer_input.h"
#include "platform/media/video/subtitle_overlay.h"

HRESULT CreateVideoRenderer(IBaseFilter** renderer) {
    if (renderer == nullptr) return E_POINTER;
    auto* created = new VideoRenderer(CreateVideoDisplay);
    return created->InnerQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(renderer));
}

// Each part is built from earlier ones: the display gets the slot, the presenter needs to know
// whether there is a display, the video input needs the presenter, and the subtitle input needs
// both the display and the video input. Members are initialised in the order the class declares
// them, so that order has to match.
VideoRenderer::VideoRenderer(DisplayFactory makeDisplay)
    : FilterBase(nullptr, &filterLock, CLSID_LumoraVideoRenderer),
      display(makeDisplay != nullptr
                  ? makeDisplay(slot, [this] { RaiseGraphEvent(EC_FULLSCREEN_LOST, 0, 0); })
                  : nullptr),
      presenter(display ? &slot : nullptr, [this] { FramePublished(); }, [this] { StreamEnded(); }),
      input(std::make_unique<VideoRendererInput>(this, &filterLock, presenter, display != nullptr)),
      subtitles(display && display->Subtitles() != nullptr
                    ? std::make_unique<SubtitleRendererInput>(this, &filterLock, *display->Subtitles(), *input)
                    : nullptr) {}

// Ends the presenting thread while the display and slot that it uses still exist.
VideoRenderer::~VideoRenderer() { presenter.Stop(); }

HRESULT VideoRenderer::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IBasicVideo) return HandOutInterface(static_cast<IBasicVideo*>(this), object);
    if (iid == IID_IVideoWindow) return HandOutInterface(static_cast<IVideoWindow*>(this), object);
    if (iid == IID_IQualProp) return HandOutInterface(static_cast<IQualProp*>(this), object);
    return FilterBase::InnerQueryInterface(iid, object);
}

PinBase* VideoRenderer::PinAt(int index) {
    if (index == 0) return input.get();
    // Null as well when the display draws no subtitles, so the filter then shows a single pin.
    return index == 1 ? subtitles.get() : nullptr;
}

HRESULT VideoRenderer::FindPin(LPCWSTR id, IPin** pin) {
    const HRESULT found = FindSinglePin(input.get(), id, pin);
    // Only "not found" moves on to the subtitle pin; any other result of the first search stands.
    return found == VFW_E_NOT_FOUND && subtitles ? FindSinglePin(subtitles.get(), id, pin) : found;
}

HRESULT VideoRenderer::Pause() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Paused) return S_OK;
    // Read before BasePause, since a pause from running must keep the presenter's queue and
    // thread.
    const bool starting = state.load() == State_Stopped;
    RETURN_IF_FAILED(BasePause());
    // With nothing connected the presenter stays stopped, and its Pause below returns without
    // effect.
    if (starting && input->IsConnected()) {
        presenter.Start();
        if (display) display->Starting();
    }
    presenter.Pause();
    return S_OK;
}

HRESULT VideoRenderer::GetState(DWORD timeoutMs, FILTER_STATE* current) {
    RETURN_IF_FAILED(FilterBase::GetState(timeoutMs, current));
    if (*current != State_Paused || !input->IsConnected()) return S_OK;
    // The wait also ends when the end of the stream is queued, a flush begins or the pause is
    // over, so a stream without frames does not hold the caller for the whole timeout. A timeout
    // of 0 just reports how things stand.
    return presenter.WaitForPreroll(std::chrono::milliseconds(timeoutMs)) ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

HRESULT VideoRenderer::Run(REFERENCE_TIME start) {
    CriticalSectionLock lock(filterLock);
    RETURN_IF_FAILED(FilterBase::Run(start));
    ComPtr<IReferenceClock> clock;
    // Without a sync source the pointer stays null, and the presenter shows frames as they come.
    GetSyncSource(clock.Put());
    presenter.Run(clock.Get(), start);
    return S_OK;
}

HRESULT VideoRenderer::Stop() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Stopped) return S_OK;
    // Decommitting fails the upstream filter's buffer requests, so no new sample comes;
    // the presenter then lets go of the samples it holds.
    if (input->IsConnected()) input->Deactivate();
    if (subtitles && subtitles->IsConnected()) subtitles->Deactivate();
    // Also wakes a streaming thread that waits in Queue for room. It joins the presenting thread
    // with filterLock held, so the presenter's callbacks must not wait for that lock.
    presenter.Stop();
    // A start after the stop begins the segment again, lines and all.
    if (subtitles) display->Subtitles()->Clear();
    state = State_Stopped;
    return S_OK;
}

HRESULT VideoRenderer::get_VideoWidth(LONG* width) {
    if (width == nullptr) return E_POINTER;
    CriticalSectionLock lock(filterLock);
    if (!input->IsConnected()) return VFW_E_NOT_CONNECTED;
    *width = input->ConnectedFormat().width;
    return S_OK;
}

// The duration is held in 100 ns units: 400000 / 10000000 gives 0.04 seconds, 25 frames a second.
HRESULT VideoRenderer::get_AvgTimePerFrame(REFTIME* seconds) {
    if (seconds == nullptr) return E_POINTER;
    CriticalSectionLock lock(filterLock);
    if (!input->IsConnected()) return VFW_E_NOT_CONNECTED;
    *seconds = static_cast<REFTIME>(input->ConnectedFormat().frameDuration) / UNITS;
    return S_OK;
}

// Adds frames dropped for being late to frames published but replaced before the GUI took them. No
// frame counts twice, as a late drop never reaches the slot. Both counters are atomic, so
// filterLock is not needed.
HRESULT VideoRenderer::get_FramesDroppedInRenderer(int* frames) {
    if (frames == nullptr) return E_POINTER;
    *frames = presenter.FramesDropped() + slot.FramesPassedOver();
    return S_OK;
}

HRESULT VideoRenderer::get_VideoHeight(LONG* height) {
    if (height == nullptr) return E_POINTER;
    CriticalSectionLock lock(filterLock);
    if (!input->IsConnected()) return VFW_E_NOT_CONNECTED;
    *height = input->ConnectedFormat().height;
    return S_OK;
}

// Runs the call on the display, or answers E_NOTIMPL when there is none. The getters test their
// pointer first, so null gives E_POINTER either way.
template <class Call>
HRESULT VideoRenderer::OnDisplay(Call call) {
    return display ? call(*display) : E_NOTIMPL;
}

HRESULT VideoRenderer::put_WindowStyle(LONG style) {
    return OnDisplay([&](VideoDisplay& shown) { return shown.SetWindowStyle(style); });
}

HRESULT VideoRenderer::put_AutoShow(LONG autoShow) {
    // Any value but OAFALSE counts as true, not just OATRUE, which is -1.
    return OnDisplay([&](VideoDisplay& shown) { return shown.SetAutoShow(autoShow != OAFALSE); });
}

HRESULT VideoRenderer::put_Visible(LONG visible) {
    return OnDisplay([&](VideoDisplay& shown) { return shown.SetVisible(visible != OAFALSE); });
}

HRESULT VideoRenderer::get_Visible(LONG* visible) {
    if (visible == nullptr) return E_POINTER;
    return OnDisplay([&](VideoDisplay& shown) {
        *visible = shown.Visible() ? OATRUE : OAFALSE;
        return S_OK;
    });
}

HRESULT VideoRenderer::put_Owner(OAHWND owner) {
    return OnDisplay([&](VideoDisplay& shown) { return shown.SetOwner(owner); });
}

HRESULT VideoRenderer::put_MessageDrain(OAHWND drain) {
    return OnDisplay([&](VideoDisplay& shown) { return shown.SetMessageDrain(drain); });
}

HRESULT VideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
    return OnDisplay([&](VideoDisplay& shown) { return shown.SetWindowPosition(left, top, width, height); });
}

HRESULT VideoRenderer::get_FullScreenMode(LONG* mode) {
    if (mode == nullptr) return E_POINTER;
    return OnDisplay([&](VideoDisplay& shown) {
        *mode = shown.FullScreen() ? OATRUE : OAFALSE;
        return S_OK;
    });
}

HRESULT VideoRenderer::put_FullScreenMode(LONG mode) {
    return OnDisplay([&](VideoDisplay& shown) { return shown.SetFullScreen(mode != OAFALSE); });
}

// Needs no null check: the presenter calls this only when it has a slot, and it is given one only
// when there is a display.
void VideoRenderer::FramePublished() { display->FrameReady(); }

// Arrives on the presenting thread once the last frame's stop time has passed, not when the input
// receives the end of the stream.
void VideoRenderer::StreamEnded() { RaiseGraphEvent(EC_COMPLETE, S_OK, 0); }
