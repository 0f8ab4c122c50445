// Copies of the samples that pass a filter, on their way in and on their way out, for one
// reader on another thread: the streaming thread writes, the reader takes what has come. While
// keeping, each buffer that fits is copied in before it is processed and out after, and both
// become readable together; one that does not fit is left out of both, so the two copies hold
// the same samples. The writer never waits, locks or allocates.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class SampleTap {
public:
    // The room of each copy: a few seconds of any stream the amplifier takes (4 MiB, 2.7 s
    // of 8 channels of 48 kHz 64-bit float; 24 s of CD sound).
    static constexpr size_t kRoomBytes = size_t{4} << 20;

    // Reader's thread. Keeping starts from the next buffer, with nothing waiting; the room
    // is allocated the first time, while the writer has never looked at it.
    void Keep(bool keep);

    // Streaming thread, around one buffer's processing: `bytes` whole frames at `data`.
    // BeginBuffer copies them in when keeping and there is room for them, and says so;
    // EndBuffer then copies the processed bytes out and makes both readable.
    bool BeginBuffer(const uint8_t* data, size_t bytes);
    void EndBuffer(const uint8_t* data, size_t bytes);

    // Reader's thread: moves up to `capacity` bytes of what waits into `input` and `output`
    // (a multiple of `frameBytes`, oldest first); returns the bytes moved.
    size_t Read(uint8_t* input, uint8_t* output, size_t capacity, size_t frameBytes);

private:
    static void CopyIn(uint8_t* ring, size_t at, const uint8_t* data, size_t bytes);
    static void CopyOut(const uint8_t* ring, size_t at, uint8_t* data, size_t bytes);

    std::unique_ptr<uint8_t[]> inputs;
    std::unique_ptr<uint8_t[]> outputs;
    std::atomic<bool> keeping{false};
    // Bytes written and read since the start, taken modulo the room at use: each is stored by
    // one side and loaded by the other.
    std::atomic<size_t> writtenBytes{0};
    std::atomic<size_t> readBytes{0};
};
