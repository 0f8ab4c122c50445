// A video display for tests that shows nothing and records every picture: it takes each frame
// out of its slot as the presenter publishes it, with the time the clock the test gave it
// read then. Every display of the process records into one list; the presenting thread adds
// to it, any thread reads it.
#pragma once

#include <memory>
#include <vector>

#include "platform/dshow/reference_time.h"
#include "platform/media/video/video_display.h"
#include "platform/media/video/video_frame_slot.h"

class IReferenceClock;

struct RecordedFrame {
    VideoFrame frame;
    REFERENCE_TIME clockTime = -1;  // when it came, by the clock of UseClock; -1 without one
};

class RecordingDisplay final : public VideoDisplay {
public:
    explicit RecordingDisplay(VideoFrameSlot& slot) : slot(slot) {}
    // A DisplayFactory for the video renderer.
    static std::unique_ptr<VideoDisplay> Make(VideoFrameSlot& slot, FullScreenLeft);

    // The clock to read as frames come; held without a reference, so clear it (null) before
    // the clock goes.
    static void UseClock(IReferenceClock* clock);
    // The size the displays made from now on show pictures at; 0 by 0 (as at first) for the
    // pictures' own size.
    static void UseShownSize(int width, int height);
    static std::vector<RecordedFrame> Recorded();
    static void Forget();

    HRESULT SetOwner(OAHWND) override { return S_OK; }
    HRESULT SetMessageDrain(OAHWND) override { return S_OK; }
    HRESULT SetWindowStyle(LONG) override { return S_OK; }
    HRESULT SetAutoShow(bool) override { return S_OK; }
    HRESULT SetVisible(bool) override { return S_OK; }
    bool Visible() const override { return false; }
    HRESULT SetWindowPosition(LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT SetFullScreen(bool) override { return S_OK; }
    bool FullScreen() const override { return false; }
    void Starting() override {}
    void FrameReady() override;

private:
    VideoFrameSlot& slot;
    VideoFrame taken;
};
