// A fixed-size byte queue between the thread that delivers audio and the device's callback.
// One writer may block until there is room; the reader never blocks for long. A writer that
// finds the queue too full waits until half of it is free, so that it wakes once per half a
// queue instead of once per device period. Flushing empties it and turns writes away until
// it ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class AudioRing {
public:
    // Room for `capacity` bytes (at least 2), allocated once here.
    explicit AudioRing(size_t capacity);

    // Copies all `size` bytes in, waiting for room as needed. False when a flush turned the
    // rest away. Streaming thread.
    bool Write(const uint8_t* data, size_t size);
    // Copies up to `size` bytes out and returns how many. Device thread; never waits for room.
    size_t Read(uint8_t* data, size_t size);

    // The bytes queued now, and all bytes read since the ring was made. Any thread.
    size_t Queued();
    uint64_t BytesRead();

    // Empties the queue and refuses writes until EndFlush; wakes a waiting writer. Any thread.
    void BeginFlush();
    void EndFlush();

private:
    // Under `lock`.
    size_t Room() const { return bytes.size() - queued; }
    bool HalfFree() const { return Room() >= bytes.size() / 2; }
    void CopyIn(const uint8_t* data, size_t size);

    std::mutex lock;
    std::condition_variable roomFreed;
    std::vector<uint8_t> bytes;
    size_t readAt = 0;
    size_t queued = 0;
    uint64_t readTotal = 0;
    bool writerWaits = false;
    bool flushing = false;
};
