// The file-writing audio renderer: in place of the sound device it takes exactly the samples
// the device would receive (the same formats, 64-bit float narrowed to 32-bit float), places
// them at their times as the device's renderer does (AudioTimeline: silence for gaps and late
// starts, overlaps trimmed) and writes them to a sound file (AudioFileWriter), as fast as they
// come: it keeps no clock and never waits. It measures the peak and loudness of what it writes and raises EC_COMPLETE
// once the file's end is written, or EC_ERRORABORT when the file cannot be written (the
// reason stays for Failure). The file starts when the filter leaves the stopped state; a stop
// before the end of the stream leaves it unfinished. Graph thread, except where a method
// says otherwise.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/filter_base.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/media_sample.h"
#include "platform/media/audio_file/audio_file_type.h"
#include "platform/media/formats/audio_timeline.h"

class AudioFileRendererInput;
class AudioFileWriter;
class LoudnessMeter;

constexpr CLSID CLSID_LumoraAudioFileRenderer = {0x6C0D59A1, 0x4E0B, 0x4C55, {0x9B, 0x8E, 0x1F, 0x52, 0x7A, 0x3D, 0x60, 0x04}};

struct AudioFileTarget {
    int descriptor = -1;  // open for writing and seeking; stays the caller's and must outlive the renderer
    const AudioFileType* type = nullptr;
    AudioTags tags;
};

// What was written, once the file is complete.
struct AudioFileSummary {
    AudioEncoding encoding;
    REFERENCE_TIME length = 0;
    double peak = 0.0;  // 1.0 at full scale
    double loudness = 0.0;  // integrated LUFS, -infinity for silence
};

class AudioFileRenderer final : public FilterBase {
public:
    // *renderer receives a new renderer with one reference owned by the caller.
    static HRESULT Create(AudioFileTarget target, ComPtr<AudioFileRenderer>* renderer);
    ~AudioFileRenderer() override;

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    int PinCount() override { return 1; }
    PinBase* PinAt(int index) override;

    // Media time written so far. Any thread.
    REFERENCE_TIME WrittenTime() const;
    // Why the file could not be written; empty while nothing failed. Any thread.
    std::string Failure();
    // After EC_COMPLETE. Any thread.
    AudioFileSummary Summary();

    // For the input pin, streaming thread, under receiveLock.
    HRESULT Write(IMediaSample* sample);
    void EndOfStream();
    // For the input pin at the end of a flush, under receiveLock: the next sample starts the
    // new segment at the file's next frame.
    void RestartTimeline() { timeline.Reset(); }

    CriticalSection receiveLock;

private:
    explicit AudioFileRenderer(AudioFileTarget target);
    HRESULT OpenWriter();
    HRESULT Fail(HRESULT result, const std::string& reason);
    const uint8_t* DeviceSamples(const BYTE* data, int frames);
    HRESULT WriteFrames(const uint8_t* samples, int frames);
    HRESULT WriteSilence(int64_t frames);

    CriticalSection filterLock;
    AudioFileTarget target;
    std::unique_ptr<AudioFileRendererInput> input;
    // Made and dropped on the graph thread under receiveLock, used by the streaming thread
    // under it.
    PcmFormat format;
    std::unique_ptr<AudioFileWriter> writer;
    std::unique_ptr<LoudnessMeter> meter;
    std::vector<uint8_t> narrowed;  // 32-bit copy of 64-bit input, reused
    std::vector<uint8_t> silence;   // a run of silent frames in the device format
    AudioTimeline timeline;
    bool started = false;
    bool finished = false;
    std::atomic<int64_t> framesWritten{0};
    std::atomic<int> sampleRate{0};
    std::mutex failureLock;
    std::string failure;
};
