#include "platform/media/audio/audio_renderer.h"

#include <algorithm>

#include "platform/com/wide_string.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/media/audio/detail/audio_renderer_input.h"
#include "platform/media/formats/pcm_format.h"

HRESULT CreateAudioRenderer(IBaseFilter** renderer) {
    if (renderer == nullptr) return E_POINTER;
    auto* created = new AudioRenderer;
    return created->InnerQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(renderer));
}

AudioRenderer::AudioRenderer()
    : FilterBase(nullptr, &filterLock, CLSID_LumoraAudioRenderer), input(std::make_unique<AudioRendererInput>(this, &filterLock)) {}

AudioRenderer::~AudioRenderer() { CloseDevice(); }

HRESULT AudioRenderer::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IBasicAudio) return HandOutInterface(static_cast<IBasicAudio*>(this), object);
    if (iid == IID_IReferenceClock) return HandOutInterface(static_cast<IReferenceClock*>(this), object);
    return FilterBase::InnerQueryInterface(iid, object);
}

PinBase* AudioRenderer::PinAt(int index) { return index == 0 ? input.get() : nullptr; }

HRESULT AudioRenderer::FindPin(LPCWSTR id, IPin** pin) {
    if (id == nullptr || pin == nullptr) return E_POINTER;
    *pin = nullptr;
    if (lstrcmpW(id, u"In") != 0) return VFW_E_NOT_FOUND;
    *pin = input.get();
    input->AddRef();
    return S_OK;
}

HRESULT AudioRenderer::OpenDevice() {
    PcmFormat format;
    if (!PcmFormatOfMediaType(input->MediaType(), &format)) return VFW_E_TYPE_NOT_ACCEPTED;
    {
        // No device is open: nothing reported a loss of the one that opens now.
        std::lock_guard<std::mutex> guard(watchLock);
        watchStopping = false;
        deviceLost = false;
    }
    std::unique_ptr<AudioDevice> opened;
    RETURN_IF_FAILED(AudioDevice::Open(format, [this] { NoteEnded(); }, [this] { NoteLostDevice(); }, &opened));
    opened->SetVolume(volume);
    {
        CriticalSectionLock lock(receiveLock);
        std::lock_guard<std::mutex> guard(deviceLock);
        device = std::move(opened);
        timeline = AudioTimeline(format.sampleRate);
        frameBytes = format.BytesPerFrame();
    }
    StartWatch();
    return S_OK;
}

// Wakes a delivery waiting for room, waits until it has returned, then closes the device
// (which joins the device's thread).
void AudioRenderer::CloseDevice() {
    if (!device) return;
    StopWatch();
    device->BeginFlush();
    std::unique_ptr<AudioDevice> closing;
    {
        CriticalSectionLock lock(receiveLock);
        std::lock_guard<std::mutex> guard(deviceLock);
        earlierTime = earlierTime + device->PlayedTime();
        closing = std::move(device);
    }
}

HRESULT AudioRenderer::Pause() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Paused) return S_OK;
    if (state.load() == State_Stopped && input->IsConnected()) RETURN_IF_FAILED(OpenDevice());
    if (device) device->Pause();
    return BasePause();
}

HRESULT AudioRenderer::Run(REFERENCE_TIME start) {
    CriticalSectionLock lock(filterLock);
    RETURN_IF_FAILED(FilterBase::Run(start));
    if (device) device->Start();
    return S_OK;
}

HRESULT AudioRenderer::Stop() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Stopped) return S_OK;
    // Decommitting fails the upstream filter's buffer requests, so no new sample comes.
    if (input->IsConnected()) input->Deactivate();
    CloseDevice();
    state = State_Stopped;
    return S_OK;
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

void AudioRenderer::Play(IMediaSample* sample) {
    BYTE* data = nullptr;
    if (!device || FAILED(sample->GetPointer(&data))) return;
    const int64_t frames = std::max<int64_t>(sample->GetActualDataLength() / frameBytes, 0);
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    AudioTimeline::Placement placed;
    // An empty sample with a time is a step into a gap: it brings the silence up to it.
    if (SUCCEEDED(sample->GetTime(&start, &stop))) {
        placed = timeline.Place(start, frames);
    } else {
        timeline.Follow(frames);
    }
    if (placed.silenceFrames > 0 && !device->WriteSilence(placed.silenceFrames)) return;
    if (placed.skipFrames == frames) return;
    device->Write(data + placed.skipFrames * frameBytes, static_cast<size_t>((frames - placed.skipFrames) * frameBytes));
}

void AudioRenderer::EndOfStream() {
    if (device) {
        device->EndOfStream();
    } else {
        NoteEnded();
    }
}

// The sound's end comes first: by EC_COMPLETE the player may already be closing.
void AudioRenderer::NoteEnded() {
    RaiseGraphEvent(EC_SOUND_ENDED, 0, 0);
    RaiseGraphEvent(EC_COMPLETE, S_OK, 0);
}

void AudioRenderer::BeginFlush() {
    CriticalSectionLock lock(filterLock);
    if (device) device->BeginFlush();
}

void AudioRenderer::EndFlush() {
    CriticalSectionLock lock(filterLock);
    if (!device) return;
    {
        // The next sample starts the new segment at the device's next frame.
        CriticalSectionLock streaming(receiveLock);
        timeline.Reset();
    }
    device->EndFlush();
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
