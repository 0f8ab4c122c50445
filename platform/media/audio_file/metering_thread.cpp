#include "platform/media/audio_file/detail/metering_thread.h"

#include <algorithm>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace {

// A quarter of a megabyte a buffer (1.5 s of 16-bit stereo at 44.1 kHz): a hand-over costs a
// wake-up of the meter's thread, and at hundreds of times real time smaller ones showed in the
// wall time.
constexpr size_t kBytesPerBuffer = size_t{1} << 18;

size_t FrameBytesOf(const PcmFormat& format) {
    const int bytes = av_get_bytes_per_sample(format.sampleFormat) * format.channels;
    return static_cast<size_t>(std::max(bytes, 1));
}

}  // namespace

MeteringThread::MeteringThread(const PcmFormat& format)
    : frameBytes(FrameBytesOf(format)), capacity(std::max(kBytesPerBuffer / frameBytes, size_t{1}) * frameBytes),
      meter(format) {
    filling.reserve(capacity);
    handed.reserve(capacity);
    thread = std::thread(&MeteringThread::Run, this);
}

MeteringThread::~MeteringThread() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    handedOver.notify_one();
    thread.join();
}

void MeteringThread::Add(const uint8_t* data, int frames) {
    size_t bytes = static_cast<size_t>(std::max(frames, 0)) * frameBytes;
    while (bytes > 0) {
        const size_t taken = std::min(bytes, capacity - filling.size());
        filling.insert(filling.end(), data, data + taken);
        data += taken;
        bytes -= taken;
        if (filling.size() == capacity) HandOver();
    }
}

const LoudnessMeter& MeteringThread::Measured() {
    if (!filling.empty()) HandOver();
    std::unique_lock<std::mutex> guard(lock);
    measured.wait(guard, [&] { return !measuring; });
    return meter;
}

void MeteringThread::HandOver() {
    {
        std::unique_lock<std::mutex> guard(lock);
        measured.wait(guard, [&] { return !measuring; });
        filling.swap(handed);
        measuring = true;
    }
    handedOver.notify_one();
    filling.clear();
}

void MeteringThread::Run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        handedOver.wait(guard, [&] { return measuring || stopping; });
        if (!measuring) return;
        // The buffer and the meter are this thread's until `measuring` is cleared.
        guard.unlock();
        meter.Add(handed.data(), static_cast<int>(handed.size() / frameBytes));
        guard.lock();
        measuring = false;
        measured.notify_all();
    }
}
