// The file's writer on a thread of its own, so that metering, encoding and writing the file run
// beside the amplifier instead of after it. The renderer's streaming thread copies the device's
// samples into a ring of about half a second and goes on; the writer thread, woken once the ring
// is half full (or at the end), writes all there is in large runs through the AudioFileWriter,
// which it owns, then sleeps again: the threads wake each other a few times a second, not for
// every buffer. The end of the
// stream queues the file's end behind the samples; a failure of the file is told once, on the
// writer thread, and turns away every later write.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/hresult.h"

class AudioFileWriter;

class QueuedFileWriter {
public:
    // Called on the writer thread without any lock held: `failed` once, when the file cannot
    // be written (the writer is gone then); `finished` once the file's end is written.
    using Failed = std::function<void(HRESULT result, const std::string& reason)>;
    using Finished = std::function<void()>;

    // Takes `writer`, for frames of `frameBytes` bytes at `framesPerSecond`, and starts the
    // writer thread, which adds the frames it has written to *written (which outlives it).
    QueuedFileWriter(std::unique_ptr<AudioFileWriter> writer, int frameBytes, int framesPerSecond,
                     std::atomic<int64_t>* written, Failed failed, Finished finished);
    // Stops the thread; what was not written yet is dropped and the file stays unfinished.
    ~QueuedFileWriter();
    QueuedFileWriter(const QueuedFileWriter&) = delete;
    QueuedFileWriter& operator=(const QueuedFileWriter&) = delete;

    // Streaming thread: copies the whole frames of `data` into the ring, waiting for room as
    // needed. S_OK; S_FALSE when a flush turned them away; E_FAIL once the file failed.
    HRESULT Write(const uint8_t* data, size_t size);
    // Streaming thread: the file's end follows the frames queued so far (not during a flush).
    void Finish();
    // Graph thread: drops what waits and turns writes away until EndFlush; a queued end is
    // forgotten.
    void BeginFlush();
    void EndFlush();

    // Frames written to the file so far and those the writer thread is writing now, which no
    // flush takes back. Any thread.
    int64_t FramesKept();
    // Calls `read` with the writer (null once it failed) while the writer thread is not
    // using it. Any thread.
    void WithWriter(const std::function<void(const AudioFileWriter*)>& read);

private:
    void Run();
    // Writer thread, without `lock`: false when the file failed (told through `failed`).
    bool WriteOut(const uint8_t* data, size_t size);
    void EndFile();

    const int frameBytes;
    const Failed failed;
    const Finished finished;
    // Whole frames only. The bytes counted in `filled` from `head` are the writer thread's to
    // read; the rest are the streaming thread's to fill.
    std::vector<uint8_t> ring;

    std::mutex lock;
    std::condition_variable samplesQueued;  // the writer thread waits on it
    std::condition_variable roomFreed;      // the streaming thread waits on it
    // Under lock.
    size_t head = 0;
    size_t filled = 0;
    size_t busy = 0;  // the bytes from `head` that the writer thread is writing now
    uint64_t flushes = 0;
    bool endQueued = false;
    bool flushing = false;
    bool failedOnce = false;
    bool stopping = false;
    std::atomic<int64_t>* const written;

    // The writer thread's, and WithWriter's under writerLock.
    std::mutex writerLock;
    std::unique_ptr<AudioFileWriter> writer;
    std::thread thread;
};
