/*
 * Passes audio bytes between two threads through two rings that share one pair of running counts.
 * BeginBuffer fills the input ring unpublished, EndBuffer fills the output ring at the same offset
 * and advances the written count, and Read drains both. Release stores paired with acquire loads
 * order the copying.
 */
#include "amplifier/sample_tap.h"

#include <algorithm>
#include <cstring>

void SampleTap::Keep(bool keep) {
    if (keep && !inputs) {
        inputs.reset(new uint8_t[kRoomBytes]);
        outputs.reset(new uint8_t[kRoomBytes]);
    }
    // What was kept before is stale: the reader starts from where the writer is.
    readBytes.store(writtenBytes.load(std::memory_order_acquire), std::memory_order_release);
    // Stored last, so a writer that sees true also sees the allocated rings.
    keeping.store(keep, std::memory_order_release);
}

bool SampleTap::BeginBuffer(const uint8_t* data, size_t bytes) {
    if (!keeping.load(std::memory_order_acquire) || bytes == 0) return false;
    const size_t at = writtenBytes.load(std::memory_order_relaxed);
    // The counts run on past the room: 5 MiB written and 2 MiB read leave 1 MiB free.
    if (bytes > kRoomBytes - (at - readBytes.load(std::memory_order_acquire))) return false;
    CopyIn(inputs.get(), at % kRoomBytes, data, bytes);
    return true;
}

// Call only after BeginBuffer returned true, with the same byte count; room is not checked again.
void SampleTap::EndBuffer(const uint8_t* data, size_t bytes) {
    const size_t at = writtenBytes.load(std::memory_order_relaxed);
    CopyIn(outputs.get(), at % kRoomBytes, data, bytes);
    writtenBytes.store(at + bytes, std::memory_order_release);
}

size_t SampleTap::Read(uint8_t* input, uint8_t* output, size_t capacity, size_t frameBytes) {
    if (frameBytes == 0 || !inputs) return 0;
    const size_t from = readBytes.load(std::memory_order_relaxed);
    const size_t waiting = writtenBytes.load(std::memory_order_acquire) - from;
    // Whole frames only: capacity 100 with 8-byte frames allows 96.
    const size_t bytes = std::min(waiting, capacity) / frameBytes * frameBytes;
    CopyOut(inputs.get(), from % kRoomBytes, input, bytes);
    CopyOut(outputs.get(), from % kRoomBytes, output, bytes);
    readBytes.store(from + bytes, std::memory_order_release);
    return bytes;
}

// The rings wrap at the room's end.
void SampleTap::CopyIn(uint8_t* ring, size_t at, const uint8_t* data, size_t bytes) {
    // With 100 bytes left before the end, 300 split into 100 and 200.
    const size_t first = std::min(bytes, kRoomBytes - at);
    std::memcpy(ring + at, data, first);
    std::memcpy(ring, data + first, bytes - first);
}

void SampleTap::CopyOut(const uint8_t* ring, size_t at, uint8_t* data, size_t bytes) {
    const size_t first = std::min(bytes, kRoomBytes - at);
    std::memcpy(data, ring + at, first);
    std::memcpy(data + first, ring, bytes - first);
}
