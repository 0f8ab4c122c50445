#include "platform/media/audio/audio_renderer.h"

#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"

namespace {

constexpr std::chrono::milliseconds kCloseLimit{500};

}  // namespace

HRESULT CreateAudioRenderer(IBaseFilter** renderer) {
    if (renderer == nullptr) return E_POINTER;
    auto* created = new AudioRenderer;
    return created->InnerQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(renderer));
}

AudioRenderer::AudioRenderer() : AudioRendererBase(CLSID_LumoraAudioRenderer) {}

AudioRenderer::~AudioRenderer() { CloseSink(); }

HRESULT AudioRenderer::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IBasicAudio) return HandOutInterface(static_cast<IBasicAudio*>(this), object);
    if (iid == IID_IReferenceClock) return HandOutInterface(static_cast<IReferenceClock*>(this), object);
    return AudioRendererBase::InnerQueryInterface(iid, object);
}

HRESULT AudioRenderer::OpenSink() {
    PcmFormat format;
    if (!ConnectedFormat(&format)) return VFW_E_TYPE_NOT_ACCEPTED;
    {
        // No device is open: nothing reported a loss of the one that opens now.
        std::lock_guard<std::mutex> guard(watchLock);
        watchStopping = false;
        deviceLost = false;
    }
    std::unique_ptr<AudioDevice> opened;
    RETURN_IF_FAILED(AudioDevice::Open(DeviceFormatOf(format), [this] { NoteEnded(); }, [this] { NoteLostDevice(); }, &opened));
    opened->SetVolume(volume);
    {
        CriticalSectionLock lock(receiveLock);
        std::lock_guard<std::mutex> guard(deviceLock);
        device = std::move(opened);
        UseSink(device.get(), format);
    }
    StartWatch();
    return S_OK;
}

void AudioRenderer::CloseSink() {
    if (!device) return;
    StopWatch();
    device->BeginFlush();
    std::unique_ptr<AudioDevice> closing;
    {
        CriticalSectionLock lock(receiveLock);
        std::lock_guard<std::mutex> guard(deviceLock);
        earlierTime = earlierTime + device->PlayedTime();
        closing = std::move(device);
        UseSink(nullptr, PcmFormat{});
    }
    AudioDevice::CloseWithin(std::move(closing), kCloseLimit);
}

HRESULT AudioRenderer::put_Volume(LONG level) {
    if (level < -10000 || level > 0) return E_INVALIDARG;
    volume = level;
    std::lock_guard<std::mutex> guard(deviceLock);
    if (device) device->SetVolume(level);
    return S_OK;
}

HRESULT AudioRenderer::get_Volume(LONG* level) {
    if (level == nullptr) return E_POINTER;
    *level = volume;
    return S_OK;
}

HRESULT AudioRenderer::GetTime(REFERENCE_TIME* time) {
    if (time == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> guard(deviceLock);
    *time = earlierTime + (device ? device->PlayedTime() : 0);
    return S_OK;
}

// The sound's end comes first: by EC_COMPLETE the player may already be closing.
void AudioRenderer::NoteEnded() {
    RaiseGraphEvent(EC_SOUND_ENDED, 0, 0);
    RaiseGraphEvent(EC_COMPLETE, S_OK, 0);
}

void AudioRenderer::ReopenLostDevice() {
    if (FAILED(device->Reopen())) RaiseGraphEvent(EC_ERRORABORT, E_FAIL, 0);
}

// Should no thread be had, a lost device is not replaced and the player's stall rule ends
// playback.
void AudioRenderer::StartWatch() { watch.Start("Audio watch", [this] { Watch(); }); }

void AudioRenderer::StopWatch() {
    {
        std::lock_guard<std::mutex> guard(watchLock);
        watchStopping = true;
    }
    watchWake.notify_all();
    watch.Join();
}

// A headset unplugged stops its device and with it the clock. The device's own thread
// reports that within a period, so this thread wakes only for a loss (or to stop); the
// reopen, which joins the lost device's thread, runs here and never on that thread.
void AudioRenderer::Watch() {
    std::unique_lock<std::mutex> guard(watchLock);
    for (;;) {
        watchWake.wait(guard, [this] { return watchStopping || deviceLost; });
        if (watchStopping) return;
        deviceLost = false;
        guard.unlock();
        ReopenLostDevice();
        guard.lock();
    }
}

void AudioRenderer::NoteLostDevice() {
    {
        std::lock_guard<std::mutex> guard(watchLock);
        deviceLost = true;
    }
    watchWake.notify_all();
}
