// The loudness meter on a thread of its own, so that measuring adds nothing to the time of the
// thread that encodes: Add copies the frames into one of two buffers and goes on; a full buffer
// is handed to the meter's thread while the other fills. Add and Measured are called from one
// thread at a time (the file writer's user), never at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/audio_file/loudness_meter.h"
#include "platform/media/formats/pcm_format.h"

class MeteringThread {
public:
    explicit MeteringThread(const PcmFormat& format);
    ~MeteringThread();
    MeteringThread(const MeteringThread&) = delete;
    MeteringThread& operator=(const MeteringThread&) = delete;

    // Whole frames only; waits only while the meter's thread is still on the previous buffer.
    void Add(const uint8_t* data, int frames);
    // Waits until every frame given so far is measured, then the meter that measured them.
    const LoudnessMeter& Measured();

private:
    void HandOver();
    void Run();

    const size_t frameBytes;
    const size_t capacity;  // of each buffer, in whole frames
    LoudnessMeter meter;    // the meter's thread's while a buffer is handed over
    std::vector<uint8_t> filling;  // the caller's
    std::vector<uint8_t> handed;   // the meter's thread's while `measuring`

    std::mutex lock;
    std::condition_variable handedOver;  // the meter's thread waits on it
    std::condition_variable measured;    // the caller waits on it
    // Under lock.
    bool measuring = false;
    bool stopping = false;
    std::thread thread;
};
