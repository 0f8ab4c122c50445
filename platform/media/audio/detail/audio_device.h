// The audio output on SDL2, the sink of the sound device's renderer: one opened device that
// plays interleaved PCM written to it, its volume, a clock of what it has really played, and
// the end of the stream once the last sample was played. Opens the system's device when there is one and falls back to SDL's
// silent `dummy` driver, which keeps real time, so a machine without sound still plays; a
// device that goes away can be replaced by the default one without losing what was queued.
#pragma once

#include <SDL2/SDL.h>

extern "C" {
#include <libavutil/mathematics.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/com/hresult.h"
#include "platform/dshow/reference_time.h"
#include "platform/media/audio/detail/audio_ring.h"
#include "platform/media/audio_render/audio_sink.h"
#include "platform/media/formats/pcm_format.h"

class AudioDevice final : public AudioSink {
public:
    // Called once, on the device's thread, when the last sample before EndOfStream has been
    // played. It must not call back into the device.
    using EndedCallback = std::function<void()>;
    // Called on the device's thread when it finds that SDL has stopped the device because it
    // went away (a headset unplugged, a write that failed): once per opened device, which
    // from then on takes nothing more from the queue, so what it had not taken plays on the
    // device Reopen opens. A loss while paused is found when playback resumes. It must not
    // call back into the device nor wait for a thread that may be in Reopen.
    using LostCallback = std::function<void()>;

    // Opens a paused device for samples in `format` as the device plays them (DeviceFormatOf:
    // 64-bit float comes narrowed to 32-bit float). On success *device owns it; on failure it
    // is empty and the result is E_FAIL. GUI thread.
    static HRESULT Open(const PcmFormat& format, EndedCallback ended, LostCallback lost, std::unique_ptr<AudioDevice>* device);
    // Closes the device, which waits for its thread to finish the period in progress.
    ~AudioDevice();
    // Destroys `device` on a thread of its own and waits for it at most `limit`. A device
    // whose thread blocks for good (SDL writing into a pipe that nobody reads) is left to
    // that thread, which closes it should the device ever return, or else to the operating
    // system: its callbacks have stopped by the time this returns, and the process then ends
    // without waiting on it (with its exit status, its own output flushed, and no exit
    // handler registered before this one run).
    static void CloseWithin(std::unique_ptr<AudioDevice> device, std::chrono::milliseconds limit);
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    void Start() override;
    void Pause() override;

    // Queues whole frames of the opened format (a trailing fragment is dropped), waiting for
    // room. S_OK, or S_FALSE when a flush turned them away. Streaming thread.
    HRESULT Write(const uint8_t* data, size_t size) override;
    // No more data until a flush: the ended callback follows once everything was played.
    void EndOfStream() override;
    // Throws away what is queued and refuses writes until EndFlush, which also forgets an
    // end of stream. After it the device waits up to a period for the next audio instead of
    // playing silence that no sample asked for. Any thread.
    void BeginFlush() override;
    void EndFlush() override;
    // Frames handed on to the system since the device was opened, whether yet heard or not.
    int64_t FramesTaken() override;

    // Hundredths of a decibel, 0 full and -10000 (or less) silent. Any thread.
    void SetVolume(LONG volume);

    // Media time the device has played since it was opened: samples actually played, and
    // after the end of the stream the time that has passed since. It stands still while
    // paused or starved. Any thread.
    REFERENCE_TIME PlayedTime();

    // The driver that plays ("pulseaudio", "alsa", "disk", "dummy", ...).
    const char* DriverName() const;

    // Closes the device and opens the default one, or failing that one of the `dummy`
    // driver, in the same format, paused or playing as before. What was queued plays on
    // the new device and the clock goes on from where it stood. E_FAIL when no device opens
    // (nothing plays then). Any thread but the device's own; never while the device is
    // being destroyed.
    HRESULT Reopen();

private:
    AudioDevice(EndedCallback ended, LostCallback lost);
    static void SDLCALL FeedCallback(void* self, Uint8* stream, int length);
    void Feed(Uint8* stream, int length);
    void BeginClose();
    // Device thread: true once SDL has stopped the device, reporting it the first time.
    bool NoticedLoss();
    // Device thread: false when the device is closing before it ever played.
    bool WaitForFirstAudio(size_t periodBytes);
    // Device thread: after a flush, waits up to a period for a period of audio.
    void WaitForRefill(size_t periodBytes);
    // Writes bytes of the device's format into the ring.
    bool Queue(const uint8_t* data, size_t size);
    void NoteQueued();
    void ApplyVolume(Uint8* stream, int length) const;
    REFERENCE_TIME PlayedAt(std::chrono::steady_clock::time_point now) const;

    bool PausedNow();

    SDL_AudioSpec wanted{};
    SDL_AudioSpec obtained{};
    // Guards id, which a reopen replaces. The device's thread reads it without the lock: it is
    // set before SDL first calls back for the device it names (SDL opens it paused), and
    // replaced only after that device's thread has ended.
    std::mutex idLock;
    SDL_AudioDeviceID id = 0;
    int deviceFrameBytes = 0;
    std::unique_ptr<AudioRing> ring;
    EndedCallback ended;
    LostCallback lost;
    bool lostReported = false;  // device thread; reset by Reopen while no device thread runs
    std::atomic<double> gain{1.0};  // VolumeFactor of the volume
    size_t periodBytes = 0;

    // Until the first start, and then until a period of audio or the end of the stream is
    // queued, the device's thread waits in its callback instead of playing silence that no
    // sample asked for: the first thing played is the stream's first sample, and the clock
    // counts from it. Guarded by startLock; `begun` is read without it on the device thread.
    std::mutex startLock;
    std::condition_variable startChanged;
    std::atomic<bool> begun{false};
    // From a flush's end until the device has waited for the audio after it; cleared by a
    // pause, so that the callback never holds SDL's lock while a pause waits for it.
    std::atomic<bool> refilling{false};
    bool startWanted = false;
    bool endSignalled = false;
    std::atomic<bool> closing{false};  // read by the device thread without the lock

    // The clock and the end of stream, guarded by clockLock.
    mutable std::mutex clockLock;
    int64_t framesBefore = 0;  // played before the latest period
    int64_t framesInPeriod = 0;
    std::chrono::steady_clock::time_point periodStart;
    bool paused = true;
    std::chrono::steady_clock::time_point pauseBegan;
    REFERENCE_TIME pausedAt = 0;
    bool endPending = false;
    bool drained = false;
    bool endReported = false;
};
