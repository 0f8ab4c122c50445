/*
 * Bytes circulate through one fixed buffer described by readAt and queued, from which the write
 * position is derived. Write copies in as much as fits and sleeps on roomFreed when short of room;
 * Read wakes it once half is free, and BeginFlush wakes it to give up.
 */
#include "platform/media/audio/detail/audio_ring.h"

#include <algorithm>
#include <cstring>

// With a single byte, half the size would round down to 0 and HalfFree would hold even when full,
// so Write would spin under the lock instead of sleeping.
AudioRing::AudioRing(size_t capacity) : bytes(std::max<size_t>(capacity, 2)) {}

bool AudioRing::Write(const uint8_t* data, size_t size) {
    std::unique_lock<std::mutex> guard(lock);
    while (size > 0) {
        // With 6 of 8 bytes queued, a write of 4 finds room for 2 and sleeps until 4 are free.
        if (!flushing && Room() < std::min(size, bytes.size())) {
            writerWaits = true;
            roomFreed.wait(guard, [&] { return flushing || HalfFree(); });
            writerWaits = false;
        }
        if (flushing) return false;
        const size_t run = std::min(size, Room());
        CopyIn(data, run);
        data += run;
        size -= run;
    }
    return true;
}

void AudioRing::CopyIn(const uint8_t* data, size_t size) {
    const size_t writeAt = (readAt + queued) % bytes.size();
    // With 8 bytes, readAt 6 and 1 queued, writeAt is 7: of 3 new bytes one goes at the end and
    // two at the front.
    const size_t first = std::min(size, bytes.size() - writeAt);
    std::memcpy(bytes.data() + writeAt, data, first);
    if (size > first) std::memcpy(bytes.data(), data + first, size - first);
    queued += size;
}

size_t AudioRing::Read(uint8_t* data, size_t size) {
    bool wake = false;
    size_t done = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        while (done < size && queued > 0) {
            const size_t run = std::min({size - done, queued, bytes.size() - readAt});
            std::memcpy(data + done, bytes.data() + readAt, run);
            readAt = (readAt + run) % bytes.size();
            queued -= run;
            done += run;
        }
        readTotal += done;
        // The writer sleeps until half the queue is free, not through every period.
        wake = writerWaits && HalfFree();
    }
    if (wake) roomFreed.notify_one();
    return done;
}

size_t AudioRing::Queued() {
    std::lock_guard<std::mutex> guard(lock);
    return queued;
}

uint64_t AudioRing::BytesRead() {
    std::lock_guard<std::mutex> guard(lock);
    return readTotal;
}

void AudioRing::BeginFlush() {
    {
        std::lock_guard<std::mutex> guard(lock);
        flushing = true;
        readAt = 0;
        queued = 0;
    }
    roomFreed.notify_all();
}

void AudioRing::EndFlush() {
    std::lock_guard<std::mutex> guard(lock);
    flushing = false;
}
