// Helpers for tests that play files through a real graph on SDL's disk driver: every byte
// the device plays lands in a file of the test's own.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/control.h"
#include "platform/dshow/graph.h"
#include "platform/dshow/seeking.h"

// Points SDL's disk driver at `path` for devices opened from now on.
void UseDiskAudio(const std::string& path);

// While it lives, no file this process writes grows past `bytes` (and SIGXFSZ is ignored):
// the disk driver's write that would pass the limit fails, and SDL marks the device lost, as
// it does a device that went away. A device opened afterwards starts its file afresh.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*savedHandler)(int) = SIG_DFL;
};

// COM initialised and the media classes registered for the test's lifetime.
class MediaRuntime {
public:
    MediaRuntime();
    ~MediaRuntime();
    MediaRuntime(const MediaRuntime&) = delete;
    MediaRuntime& operator=(const MediaRuntime&) = delete;
};

// A new graph manager.
ComPtr<IGraphBuilder> NewGraph();

// Waits for the next event with the code; false after `timeoutMs` without it. Other events
// are taken and dropped.
bool WaitForEvent(IGraphBuilder* graph, LONG code, LONG timeoutMs);

// The index of the first frame that sounds (the frame count when none does).
size_t FirstSoundingFrame(const std::vector<uint8_t>& bytes, size_t frameBytes, uint8_t silence);

// The frames from the first to the last that sounds: the silence the device writes before
// the stream starts (and while it is paused at the start) and the silence that pads its last
// period are left out, and nothing else, so a silence added or lost anywhere between shows.
std::vector<uint8_t> SoundingPart(const std::vector<uint8_t>& bytes, size_t frameBytes, uint8_t silence);

// How what the device played differs from what it should have played by one stretch of
// silence (a pause, a mute), both taken as their sounding parts: they share their first
// `sharedStart` frames and their last frames, and between those the device played
// `playedFrames` frames in place of `expectedFrames` of the stream. `silent` holds when every
// one of those played frames is silent; after a pause, `expectedFrames` is 0.
struct SilentStretch {
    bool silent = false;
    size_t sharedStart = 0;
    size_t playedFrames = 0;
    size_t expectedFrames = 0;
};
SilentStretch OneSilentStretch(const std::vector<uint8_t>& played, const std::vector<uint8_t>& expected, size_t frameBytes,
                               uint8_t silence);

// SDL opens a device paused and plays silence while it is: a device thread that runs before
// the renderer unpauses it (under a sanitizer, or on a loaded machine) plays one period
// before the stream, which the clock does not count. Given when a sound due at `expected`
// seconds of the stream was heard in the capture, the seconds of that lead-in: one period
// when the sound came nearer one period late than on time, else 0. Any other lateness is
// the renderer's and stays for the test to see.
double PausedLeadIn(double heard, double expected, double periodSeconds);

// The frames in the longest run of silent frames between the first and the last frame that
// sounds: a pause or a mute in the middle of what was played.
size_t LongestInnerSilence(const std::vector<uint8_t>& bytes, size_t frameBytes, uint8_t silence);

// The media type of the connection at the renderer's input pin.
bool RendererInputType(IGraphBuilder* graph, int* bitsPerSample, int* formatTag, int* channels, int* rate);
