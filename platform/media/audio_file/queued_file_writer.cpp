/*
 * Decouples the thread that delivers sound from the file: Write copies into a ring and blocks only
 * while it is full, and Run, on a thread of its own, writes the ring out in runs of whole frames.
 * `lock` guards the ring's counters and the flags, `writerLock` the file writer; neither is held
 * during the callbacks. Write must have one caller at a time, as it copies with `lock` released.
 */
#include "platform/media/audio_file/detail/queued_file_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/media/audio_file/detail/audio_file_writer.h"

namespace {

// Half a second of sound: the writer takes a quarter of a second at a time.
constexpr int kRingDivisor = 2;

}  // namespace

QueuedFileWriter::QueuedFileWriter(std::unique_ptr<AudioFileWriter> writer, int frameBytes, int framesPerSecond,
                                   std::atomic<int64_t>* written, Failed failed, Finished finished)
    : frameBytes(std::max(frameBytes, 1)), failed(std::move(failed)), finished(std::move(finished)),
      ring(static_cast<size_t>(std::max(framesPerSecond / kRingDivisor, 2)) * static_cast<size_t>(this->frameBytes)),
      written(written), writer(std::move(writer)) {
    thread = std::thread(&QueuedFileWriter::Run, this);
}

// Both waits are woken, the writer thread's and that of a blocked Write. A run being written is
// completed, but what is still queued is dropped and the file is not finished: that takes a Finish
// carried out beforehand.
QueuedFileWriter::~QueuedFileWriter() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    samplesQueued.notify_all();
    roomFreed.notify_all();
    thread.join();
}

HRESULT QueuedFileWriter::Write(const uint8_t* data, size_t size) {
    size -= size % static_cast<size_t>(frameBytes);
    std::unique_lock<std::mutex> guard(lock);
    while (size > 0) {
        roomFreed.wait(guard, [&] { return filled < ring.size() || flushing || failedOnce || stopping; });
        if (failedOnce || stopping) return E_FAIL;
        if (flushing) return S_FALSE;
        const size_t tail = (head + filled) % ring.size();
        // Limited by the free room and by the ring's end. With 100 bytes, head 70 and 20 filled,
        // tail is 90: a write of 30 puts 10 there and the other 20 at the start on the next round.
        const size_t taken = std::min({size, ring.size() - filled, ring.size() - tail});
        // A flush can begin and end during the copy, leaving `flushing` false again, so the count
        // is compared instead of the flag.
        const uint64_t flushesBefore = flushes;
        // The writer thread reads only what is counted in `filled`: this part is the
        // streaming thread's alone until it is counted.
        guard.unlock();
        std::memcpy(ring.data() + tail, data, taken);
        guard.lock();
        // A flush meanwhile dropped what was queued: these bytes are no longer where the
        // ring goes on.
        if (flushes != flushesBefore) return S_FALSE;
        filled += taken;
        data += taken;
        size -= taken;
        if (filled >= ring.size() / 2) samplesQueued.notify_one();
    }
    return S_OK;
}

void QueuedFileWriter::Finish() {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (flushing) return;
        endQueued = true;
    }
    samplesQueued.notify_one();
}

void QueuedFileWriter::BeginFlush() {
    {
        std::lock_guard<std::mutex> guard(lock);
        flushing = true;
        ++flushes;
        endQueued = false;
        // The run the writer thread is writing now stays counted until it is done.
        filled = busy;
    }
    roomFreed.notify_all();
}

void QueuedFileWriter::EndFlush() {
    std::lock_guard<std::mutex> guard(lock);
    flushing = false;
}

int64_t QueuedFileWriter::FramesKept() {
    std::lock_guard<std::mutex> guard(lock);
    return written->load() + static_cast<int64_t>(busy / static_cast<size_t>(frameBytes));
}

// `read` runs under writerLock, so writing waits until it returns. It gets null once the writer
// has failed, and must not keep the pointer.
void QueuedFileWriter::WithWriter(const std::function<void(const AudioFileWriter*)>& read) {
    std::lock_guard<std::mutex> guard(writerLock);
    read(writer.get());
}

void QueuedFileWriter::Run() {
    std::unique_lock<std::mutex> guard(lock);
    // Once woken, the thread writes all there is before it waits again.
    bool draining = false;
    for (;;) {
        samplesQueued.wait(guard, [&] {
            return stopping || filled >= ring.size() / 2 || (draining && filled > 0) || (endQueued && !flushing);
        });
        if (stopping) return;
        if (filled == 0) {
            // Cleared before the lock is released, so that a Finish arriving during EndFile is not
            // lost.
            endQueued = false;
            guard.unlock();
            EndFile();
            guard.lock();
            continue;
        }
        // One contiguous run: with 100 bytes, head 70 and 50 filled, it is 30, and the 20 at the
        // start follow on the next pass. `draining` lets that pass go ahead although 20 is below
        // the half that normally wakes the thread.
        busy = std::min(filled, ring.size() - head);
        const uint8_t* run = ring.data() + head;
        guard.unlock();
        const bool ok = WriteOut(run, busy);
        guard.lock();
        head = (head + busy) % ring.size();
        filled -= std::min(filled, busy);
        busy = 0;
        draining = filled > 0;
        if (!ok) failedOnce = true;
        roomFreed.notify_all();
    }
}

bool QueuedFileWriter::WriteOut(const uint8_t* data, size_t size) {
    HRESULT result = S_OK;
    std::string reason;
    {
        std::lock_guard<std::mutex> guard(writerLock);
        if (!writer) return false;
        const int frames = static_cast<int>(size / static_cast<size_t>(frameBytes));
        result = writer->Write(data, frames, &reason);
        if (SUCCEEDED(result)) {
            written->fetch_add(frames);
            return true;
        }
        writer.reset();
    }
    // Reported after writerLock is released, so that the callback can call WithWriter without
    // deadlock. Later runs find no writer and fail without a second report.
    failed(result, reason);
    return false;
}

void QueuedFileWriter::EndFile() {
    HRESULT result = S_OK;
    std::string reason;
    {
        std::lock_guard<std::mutex> guard(writerLock);
        if (!writer) return;
        result = writer->Finish(&reason);
        if (FAILED(result)) writer.reset();
    }
    if (FAILED(result)) {
        {
            std::lock_guard<std::mutex> guard(lock);
            failedOnce = true;
        }
        roomFreed.notify_all();
        failed(result, reason);
        return;
    }
    finished();
}
