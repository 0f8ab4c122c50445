// The audio renderer on SDL2: the audio renderer base over the sound device, which plays
// interleaved PCM (8, 16, 32 bits) and IEEE float (32, 64 bits); IBasicAudio for the volume
// in hundredths of a decibel; and IReferenceClock, the graph's clock, from what the device has
// played (running on past the end of the audio), on which each sample plays at its own time.
// It raises EC_SOUND_ENDED, then EC_COMPLETE, once the last sample of the stream was played.
// The device opens when the filter leaves the stopped state and closes when it stops; one that
// goes away meanwhile is replaced by the default device. Graph thread, except where a method
// says otherwise.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/dshow/control.h"
#include "platform/media/audio/detail/audio_device.h"
#include "platform/media/audio/detail/sdl_thread.h"
#include "platform/media/audio_render/audio_renderer_base.h"

constexpr CLSID CLSID_LumoraAudioRenderer = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x60, 0x02}};

// *renderer receives a new renderer with one reference owned by the caller.
HRESULT CreateAudioRenderer(IBaseFilter** renderer);

class AudioRenderer final : public AudioRendererBase, public IBasicAudio, public IReferenceClock {
public:
    AudioRenderer();
    ~AudioRenderer() override;

    HRESULT InnerQueryInterface(REFIID iid, void** object) override;
    HRESULT QueryInterface(REFIID iid, void** object) override { return FilterBase::QueryInterface(iid, object); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    // -10000 (silent) to 0 (full); E_INVALIDARG outside. Any thread.
    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;

    // Any thread.
    HRESULT GetTime(REFERENCE_TIME* time) override;

    // The device went away: reopens the default device (or the `dummy` driver) and goes on
    // from where it was, or aborts the graph when none opens. Called by the renderer's
    // watch when the device reports its loss, and by tests in place of an unplugged headset.
    // While the renderer is paused or running; any thread but the graph thread.
    void ReopenLostDevice();

private:
    // The device opens paused for the connection.
    HRESULT OpenSink() override;
    // Wakes a delivery waiting for room, waits until it has returned, then closes the device
    // (which joins the device's thread), or leaves a device that does not close within half a
    // second: the window's teardown, and with it the process, never waits on a sound device
    // that blocks for good.
    void CloseSink() override;
    void StartWatch();
    void StopWatch();
    void Watch();
    // The device's thread: wakes the watch.
    void NoteLostDevice();
    // The device's thread: the last sample of the stream was played.
    void NoteEnded();

    // The sink. Replaced on the graph thread under filterLock, receiveLock and deviceLock;
    // read by the clock and volume under deviceLock, which is never held while waiting.
    std::unique_ptr<AudioDevice> device;
    std::mutex deviceLock;
    std::atomic<LONG> volume{0};
    // The clock before the current device: time played by earlier devices.
    std::atomic<REFERENCE_TIME> earlierTime{0};

    // While the device is open, sleeps until the device reports its loss, then reopens it;
    // one of SDL's threads, as it opens and closes devices.
    SdlThread watch;
    std::mutex watchLock;
    std::condition_variable watchWake;
    bool watchStopping = false;
    bool deviceLost = false;
};
