// The file-writing audio renderer: the audio renderer base with a sound file in place of the
// sound device, so it takes the same formats and gets exactly the samples, silence included,
// that the device would play, and writes them to the file (AudioFileWriter) as fast as they
// come: it keeps no clock and never waits but for room in the queue to the writer's own
// thread (QueuedFileWriter), which meters, encodes and writes beside the amplifier. The writer
// measures the peaks and loudness of what it writes. EC_COMPLETE is raised once the file's end is written, or EC_ERRORABORT when the
// file cannot be written (the reason stays for Failure). The file starts when the filter
// leaves the stopped state; a stop before the end of the stream leaves it unfinished. Graph thread, except where a method
// says otherwise.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/media/audio_file/audio_file_type.h"
#include "platform/media/audio_render/audio_renderer_base.h"

class QueuedFileWriter;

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
    double peak = 0.0;      // of the samples, 1.0 at full scale
    double truePeak = 0.0;  // between the samples too, four times oversampled
    std::optional<double> loudness;  // integrated LUFS; none where the meter has no block
};

class AudioFileRenderer final : public AudioRendererBase {
public:
    // *renderer receives a new renderer with one reference owned by the caller.
    static HRESULT Create(AudioFileTarget target, ComPtr<AudioFileRenderer>* renderer);
    ~AudioFileRenderer() override;

    // Media time written so far. Any thread.
    REFERENCE_TIME WrittenTime() const;
    // Why the file could not be written; empty while nothing failed. Any thread.
    std::string Failure();
    // After EC_COMPLETE. Any thread.
    AudioFileSummary Summary();

private:
    explicit AudioFileRenderer(AudioFileTarget target);
    // Starts the file for the connection; only once, as the descriptor holds one file.
    HRESULT OpenSink() override;
    // Leaves an unfinished file unfinished.
    void CloseSink() override;
    // On the writer's thread.
    void Fail(HRESULT result, const std::string& reason);
    void Finished();
    // The file takes whole frames in the device format. Streaming thread, under
    // receiveLock.
    HRESULT WriteFrames(const uint8_t* samples, size_t size);
    void Finish();

    // The renderer's sink: the file.
    class FileSink final : public AudioSink {
    public:
        explicit FileSink(AudioFileRenderer& renderer) : renderer(renderer) {}
        HRESULT Write(const uint8_t* data, size_t size) override { return renderer.WriteFrames(data, size); }
        void EndOfStream() override { renderer.Finish(); }
        void BeginFlush() override;
        void EndFlush() override;
        int64_t FramesTaken() override;

    private:
        AudioFileRenderer& renderer;
    };

    AudioFileTarget target;
    FileSink sink{*this};
    // Made and dropped on the graph thread under receiveLock, used by the streaming thread
    // under it.
    PcmFormat device;
    std::unique_ptr<QueuedFileWriter> writer;
    bool started = false;
    std::atomic<bool> finished{false};  // set on the writer's thread
    std::atomic<int64_t> framesWritten{0};  // added to on the writer's thread
    std::atomic<int> sampleRate{0};
    std::mutex failureLock;
    std::string failure;
};
