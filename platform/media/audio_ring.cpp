/*
 * Passes bytes from a writer to a reader through a fixed circular buffer under one mutex. Write
 * blocks until everything is queued or a flush begins, while Read takes what is there and returns
 * at once. After BeginFlush, writes fail until EndFlush.
 */
#include "platform/media/audio_ring.h"

#include <algorithm>
#include <cstring>

AudioRing::AudioRing(size_t capacity) : bytes(capacity) {}

bool AudioRing::Write(const uint8_t* data, size_t size) {
    std::unique_lock<std::mutex> guard(lock);
    while (size > 0) {
        roomFreed.wait(guard, [&] { return flushing || queued < bytes.size(); });
        if (flushing) return false;
        const size_t writeAt = (readAt + queued) % bytes.size();
        // Stops at the physical end and wraps on the next pass: with capacity 8, `readAt` 6 and
        // nothing queued, 5 bytes go in as 2 and then 3.
        const size_t run = std::min({size, bytes.size() - queued, bytes.size() - writeAt});
        std::memcpy(bytes.data() + writeAt, data, run);
        queued += run;
        data += run;
        size -= run;
    }
    return true;
}

size_t AudioRing::Read(uint8_t* data, size_t size) {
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
    }
    if (done > 0) roomFreed.notify_one();
    return done;
}

size_t AudioRing::Queued() const {
    std::lock_guard<std::mutex> guard(lock);
    return queued;
}

void AudioRing::BeginFlush() {
    {
        std::lock_guard<std::mutex> guard(lock);
        flushing = true;
        readAt = 0;
        queued = 0;
    }
    // Blocked writers must wake to see the flag and return false.
    roomFreed.notify_all();
}

void AudioRing::EndFlush() {
    std::lock_guard<std::mutex> guard(lock);
    flushing = false;
}
