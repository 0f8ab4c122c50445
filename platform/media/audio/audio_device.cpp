#include "platform/media/audio/detail/audio_device.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "platform/media/audio/detail/volume_scaling.h"

namespace {

// At least 40 ms per period (2048 frames, 46 ms, at 44.1 and 48 kHz, as SDL-based players
// commonly take): the device thread wakes at most 25 times a second, and a pause or a change
// of volume is still heard within a period or two.
Uint16 PeriodFrames(int sampleRate) {
    Uint16 frames = 64;
    while (frames < sampleRate / 25 && frames < 16384) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

// 64-bit float arrives narrowed to 32-bit float (DeviceFormatOf).
SDL_AudioFormat SdlFormatOf(AVSampleFormat format) {
    switch (format) {
    case AV_SAMPLE_FMT_U8: return AUDIO_U8;
    case AV_SAMPLE_FMT_S16: return AUDIO_S16LSB;
    case AV_SAMPLE_FMT_S32: return AUDIO_S32LSB;
    default: return AUDIO_F32LSB;
    }
}

// SDL plays at most eight channels.
constexpr int kMaxDeviceChannels = 8;

// Queued audio ahead of the device: two seconds, at most 4 MiB. The writer refills it from
// half, so the streaming thread wakes about once a second and decodes in long runs, which
// cost markedly less per sample than short ones after a sleep. Clock, volume, pause and
// seeking do not depend on how much is queued.
constexpr int kQueueMilliseconds = 2000;
constexpr size_t kMaxQueueBytes = size_t{4} << 20;

// The one word on a machine without sound, however often a device is opened.
void TellPlayingSilently() {
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) std::fprintf(stderr, "%s: no sound device could be opened: playing silently\n", program_invocation_short_name);
}

// The end of a process that left a device blocked for good: the operating system closes it.
// The usual end would flush the driver's buffered writes (SDL's disk driver writes through
// the C library's streams) and wait on them for ever; this one flushes the program's own
// output only.
void EndWithoutTheDevice(int status, void*) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

bool InitAudio() {
    // Without this SDL installs handlers that make the process ignore SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Starts the audio subsystem once more and opens its default device, else a device of the
// silent `dummy` driver; 0, with the subsystem left as it was, when neither opens.
SDL_AudioDeviceID OpenAnyDevice(const SDL_AudioSpec& want, SDL_AudioSpec* obtained) {
    if (InitAudio()) {
        const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, obtained, 0);
        if (id != 0) return id;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // A machine without sound: SDL may pick a driver whose device cannot be opened.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!InitAudio()) return 0;
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, obtained, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        TellPlayingSilently();
    }
    return id;
}

}  // namespace

HRESULT AudioDevice::Open(const PcmFormat& format, EndedCallback ended, LostCallback lost, std::unique_ptr<AudioDevice>* device) {
    device->reset();
    if (format.channels <= 0 || format.channels > kMaxDeviceChannels || format.sampleRate <= 0) return E_FAIL;
    std::unique_ptr<AudioDevice> opened(new AudioDevice(std::move(ended), std::move(lost)));
    SDL_AudioSpec& want = opened->wanted;
    want.freq = format.sampleRate;
    want.format = SdlFormatOf(format.sampleFormat);
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = PeriodFrames(format.sampleRate);
    want.callback = FeedCallback;
    want.userdata = opened.get();
    // Everything the device thread reads is in place before the device exists.
    opened->deviceFrameBytes = SDL_AUDIO_BITSIZE(want.format) / 8 * format.channels;
    const size_t frameBytes = static_cast<size_t>(opened->deviceFrameBytes);
    const size_t queueFrames =
        std::min(static_cast<size_t>(format.sampleRate) * kQueueMilliseconds / 1000, kMaxQueueBytes / frameBytes);
    const size_t capacity = std::max<size_t>(queueFrames, 2u * want.samples) * frameBytes;
    opened->ring = std::make_unique<AudioRing>(capacity);
    opened->periodBytes = static_cast<size_t>(want.samples) * frameBytes;
    opened->id = OpenAnyDevice(want, &opened->obtained);
    if (opened->id == 0) return E_FAIL;
    // SDL plays silence while a device is paused; this device waits for its first audio in
    // the callback instead, and is paused in SDL only after it has begun. SDL opens a device
    // paused, so a device thread that runs before this line plays one period of silence
    // first (seen under the sanitizers and on a loaded machine); the clock does not count it.
    SDL_PauseAudioDevice(opened->id, 0);
    *device = std::move(opened);
    return S_OK;
}

HRESULT AudioDevice::Reopen() {
    std::lock_guard<std::mutex> guard(idLock);
    SDL_CloseAudioDevice(id);
    // Starting the subsystem afresh finds the devices there are now and the new default.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    {
        // What the lost device was handed counts as played: the clock goes on from there.
        std::lock_guard<std::mutex> clock(clockLock);
        const REFERENCE_TIME played = paused ? pausedAt : PlayedAt(std::chrono::steady_clock::now());
        framesBefore = av_rescale(played, obtained.freq, UNITS);
        framesInPeriod = 0;
        periodStart = std::chrono::steady_clock::now();
    }
    // No device thread runs now; the next device reports a loss of its own.
    lostReported = false;
    // The same wanted format with no changes allowed: the new device plays what the old one did.
    SDL_AudioSpec reopened{};
    id = OpenAnyDevice(wanted, &reopened);
    if (id == 0) return E_FAIL;
    // A device that has not begun waits for its first audio in the callback, unpaused.
    SDL_PauseAudioDevice(id, begun && PausedNow() ? 1 : 0);
    return S_OK;
}

bool AudioDevice::PausedNow() {
    std::lock_guard<std::mutex> guard(clockLock);
    return paused;
}

AudioDevice::AudioDevice(EndedCallback ended, LostCallback lost)
    : ended(std::move(ended)), lost(std::move(lost)), pauseBegan(std::chrono::steady_clock::now()) {}

AudioDevice::~AudioDevice() {
    if (id == 0) return;
    BeginClose();
    SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// From here on the device thread plays silence and calls nothing back.
void AudioDevice::BeginClose() {
    {
        std::lock_guard<std::mutex> guard(startLock);
        closing = true;
    }
    startChanged.notify_all();
    ring->BeginFlush();
}

void AudioDevice::CloseWithin(std::unique_ptr<AudioDevice> device, std::chrono::milliseconds limit) {
    if (!device) return;
    if (device->id != 0) device->BeginClose();
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread([device = std::move(device), closed]() mutable {
        device.reset();
        closed->set_value();
    }).detach();
    if (done.wait_for(limit) == std::future_status::ready) return;
    static std::once_flag left;
    std::call_once(left, [] { on_exit(EndWithoutTheDevice, nullptr); });
}

const char* AudioDevice::DriverName() const { return SDL_GetCurrentAudioDriver(); }

void AudioDevice::Start() {
    {
        std::lock_guard<std::mutex> guard(clockLock);
        if (!paused) return;
        paused = false;
        // The period in progress continues where it stood when the device paused.
        periodStart += std::chrono::steady_clock::now() - pauseBegan;
    }
    {
        std::lock_guard<std::mutex> guard(startLock);
        if (!begun) {
            startWanted = true;
            startChanged.notify_all();
            return;
        }
    }
    std::lock_guard<std::mutex> guard(idLock);
    SDL_PauseAudioDevice(id, 0);
}

void AudioDevice::Pause() {
    bool inSdl = false;
    {
        std::lock_guard<std::mutex> guard(startLock);
        startWanted = false;
        refilling = false;
        inSdl = begun;
    }
    startChanged.notify_all();
    if (inSdl) {
        std::lock_guard<std::mutex> guard(idLock);
        SDL_PauseAudioDevice(id, 1);
    }
    std::lock_guard<std::mutex> guard(clockLock);
    if (paused) return;
    pauseBegan = std::chrono::steady_clock::now();
    pausedAt = PlayedAt(pauseBegan);
    paused = true;
}

HRESULT AudioDevice::Write(const uint8_t* data, size_t size) {
    size -= size % static_cast<size_t>(deviceFrameBytes);
    return Queue(data, size) ? S_OK : S_FALSE;
}

bool AudioDevice::Queue(const uint8_t* data, size_t size) {
    // Until the device has begun it waits for a period of audio: it hears of each period,
    // not only of the end of a write that may wait for room.
    while (!begun && size > periodBytes) {
        if (!ring->Write(data, periodBytes)) return false;
        NoteQueued();
        data += periodBytes;
        size -= periodBytes;
    }
    const bool written = ring->Write(data, size);
    NoteQueued();
    return written;
}

// Wakes a device thread that waits for its first audio or for the audio after a flush.
void AudioDevice::NoteQueued() {
    if (begun && !refilling) return;
    std::lock_guard<std::mutex> guard(startLock);
    startChanged.notify_all();
}

void AudioDevice::EndOfStream() {
    {
        std::lock_guard<std::mutex> guard(startLock);
        endSignalled = true;
    }
    startChanged.notify_all();
    std::lock_guard<std::mutex> guard(clockLock);
    endPending = true;
}

void AudioDevice::BeginFlush() {
    ring->BeginFlush();
    {
        std::lock_guard<std::mutex> guard(startLock);
        endSignalled = false;
    }
    std::lock_guard<std::mutex> guard(clockLock);
    endPending = false;
    drained = false;
    endReported = false;
}

void AudioDevice::EndFlush() {
    ring->EndFlush();
    refilling = true;
}

int64_t AudioDevice::FramesTaken() { return static_cast<int64_t>(ring->BytesRead() / static_cast<uint64_t>(deviceFrameBytes)); }

void AudioDevice::SetVolume(LONG volume) {
    gain = VolumeFactor(volume);
}

REFERENCE_TIME AudioDevice::PlayedTime() {
    std::lock_guard<std::mutex> guard(clockLock);
    return paused ? pausedAt : PlayedAt(std::chrono::steady_clock::now());
}

REFERENCE_TIME AudioDevice::PlayedAt(std::chrono::steady_clock::time_point now) const {
    const int64_t elapsedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now - periodStart).count();
    const int64_t elapsedFrames = std::max<int64_t>(0, av_rescale(elapsedNs, obtained.freq, 1000000000));
    const int64_t frames = framesBefore + std::min(elapsedFrames, framesInPeriod);
    return av_rescale(frames, UNITS, obtained.freq);
}

void SDLCALL AudioDevice::FeedCallback(void* self, Uint8* stream, int length) {
    static_cast<AudioDevice*>(self)->Feed(stream, length);
}

// SDL goes on calling the callback of a device it has stopped, at the same pace, into a buffer
// of its own, so the loss is seen here without anyone asking; the status only reads atomics.
bool AudioDevice::NoticedLoss() {
    if (lostReported) return true;
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return false;
    lostReported = true;
    if (lost) lost();
    return true;
}

bool AudioDevice::WaitForFirstAudio(size_t periodBytes) {
    if (begun) return true;
    std::unique_lock<std::mutex> guard(startLock);
    startChanged.wait(guard, [&] { return closing || (startWanted && (endSignalled || ring->Queued() >= periodBytes)); });
    if (closing) return false;
    begun = true;
    return true;
}

// A flush ends with the next audio being decoded: a seek's new segment, or another track
// where the last one was cut. The device's own buffer holds more than the period the wait
// may take, so what is heard goes on either way.
void AudioDevice::WaitForRefill(size_t wanted) {
    if (!refilling) return;
    const auto period = std::chrono::microseconds(int64_t{1000000} * obtained.samples / obtained.freq);
    std::unique_lock<std::mutex> guard(startLock);
    startChanged.wait_for(guard, period, [&] { return closing || endSignalled || !refilling || ring->Queued() >= wanted; });
    refilling = false;
}

void AudioDevice::Feed(Uint8* stream, int length) {
    if (closing || NoticedLoss() || !WaitForFirstAudio(static_cast<size_t>(length))) {
        std::memset(stream, obtained.silence, static_cast<size_t>(length));
        return;
    }
    WaitForRefill(static_cast<size_t>(length));
    const size_t got = ring->Read(stream, static_cast<size_t>(length));
    std::memset(stream + got, obtained.silence, static_cast<size_t>(length) - got);
    ApplyVolume(stream, static_cast<int>(got));
    bool reportEnd = false;
    {
        std::lock_guard<std::mutex> guard(clockLock);
        // What an earlier period handed over has been played by now; an end of stream with
        // nothing left queued then is complete.
        if (endPending && !drained && got == 0) {
            drained = true;
            reportEnd = !endReported;
            endReported = true;
        }
        framesBefore += framesInPeriod;
        framesInPeriod = (drained ? length : static_cast<int>(got)) / deviceFrameBytes;
        periodStart = std::chrono::steady_clock::now();
    }
    if (reportEnd && ended) ended();
}

void AudioDevice::ApplyVolume(Uint8* stream, int length) const {
    const double level = gain.load();
    if (level == 1.0 || length <= 0) return;
    if (level == 0.0) {
        std::memset(stream, obtained.silence, static_cast<size_t>(length));
        return;
    }
    ScaleSamples(stream, static_cast<size_t>(length), obtained.format, level);
}
