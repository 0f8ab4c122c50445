// The queue between the file renderer's streaming thread and the file's writer thread, on a
// real WAV writer and a ring of a few frames, so that every write wraps around it: what reaches
// the file is every frame in order, a flush drops exactly what had not yet been taken, and a
// failure of the file turns later writes away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "platform/media/audio_file/audio_file_type.h"
#include "platform/media/audio_file/detail/audio_file_writer.h"
#include "platform/media/audio_file/detail/queued_file_writer.h"
#include "tests/support/test_media.h"
#include "tests/support/wait_until.h"

namespace {

constexpr int kFrameBytes = 4;  // stereo 16-bit
// A ring of 16 frames: half the rate over the queue's divisor.
constexpr int kRingRate = 32;

// The frames first, first + 1, ... as stereo 16-bit samples that count.
std::vector<uint8_t> Counting(int first, int frames) {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    std::iota(samples.begin(), samples.end(), static_cast<int16_t>(first * 2));
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

class QueuedFileWriterTest : public testing::Test {
protected:
    ~QueuedFileWriterTest() override {
        queue.reset();
        if (descriptor >= 0) close(descriptor);
    }

    // A queue to a WAV file opened with `flags`.
    void Open(int flags) {
        path = scratch.File("out.wav");
        close(open(path.c_str(), O_CREAT | O_WRONLY, 0644));
        descriptor = open(path.c_str(), flags);
        ASSERT_GE(descriptor, 0);
        const PcmFormat device{AV_SAMPLE_FMT_S16, 44100, 2, 0};
        std::unique_ptr<AudioFileWriter> writer;
        std::string reason;
        ASSERT_EQ(AudioFileWriter::Open(descriptor, *AudioFileTypeOfName("out.wav"), device, {}, &writer, &reason), S_OK)
            << reason;
        queue = std::make_unique<QueuedFileWriter>(
            std::move(writer), kFrameBytes, kRingRate, &written,
            [this](HRESULT, const std::string& why) { Tell(&failures, why); },
            [this] { Tell(&finishes, ""); });
    }

    void Tell(int* count, const std::string& why) {
        std::lock_guard<std::mutex> guard(lock);
        ++*count;
        reason = why;
        told.notify_all();
    }

    bool AwaitTold(const int* count) {
        std::unique_lock<std::mutex> guard(lock);
        return told.wait_for(guard, std::chrono::seconds(10), [&] { return *count > 0; });
    }

    // The file's data chunk, which ends the file, holding `frames` frames.
    std::vector<uint8_t> DataOf(int frames) const {
        const std::vector<uint8_t> file = ReadBytes(path);
        const size_t bytes = static_cast<size_t>(frames) * kFrameBytes;
        if (file.size() < bytes) return {};
        return std::vector<uint8_t>(file.end() - static_cast<ptrdiff_t>(bytes), file.end());
    }

    ScratchDirectory scratch;
    std::string path;
    int descriptor = -1;
    std::atomic<int64_t> written{0};
    std::unique_ptr<QueuedFileWriter> queue;
    std::mutex lock;
    std::condition_variable told;
    int failures = 0;
    int finishes = 0;
    std::string reason;
};

TEST_F(QueuedFileWriterTest, EveryFrameReachesTheFileInOrderThenItsEnd) {
    Open(O_RDWR);
    std::vector<uint8_t> all;
    int frames = 0;
    const auto write = [&](int size) {
        const std::vector<uint8_t> bytes = Counting(frames, size);
        std::vector<uint8_t> given = bytes;
        given.push_back(0xAB);  // a fragment of a frame, dropped
        EXPECT_EQ(queue->Write(given.data(), given.size()), S_OK);
        all.insert(all.end(), bytes.begin(), bytes.end());
        frames += size;
    };
    // Each taken before the next comes, so that the ring's start moves on and the next write
    // runs over its end.
    for (const int size : {9, 11, 13, 10, 15, 9, 12}) {
        write(size);
        ASSERT_TRUE(WaitUntil([&] { return written.load() == frames; }));
    }
    // Smaller than the ring, as large, and larger, one after the other.
    for (const int size : {7, 16, 3, 40, 1, 16, 23, 100}) write(size);
    queue->Finish();
    ASSERT_TRUE(AwaitTold(&finishes));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(written.load(), frames);
    EXPECT_EQ(queue->FramesKept(), frames);
    EXPECT_EQ(DataOf(frames), all);
}

TEST_F(QueuedFileWriterTest, AFlushDropsWhatWasNotTakenAndTurnsWritesAwayUntilItEnds) {
    Open(O_RDWR);
    const std::vector<uint8_t> before = Counting(0, 200);
    ASSERT_EQ(queue->Write(before.data(), before.size()), S_OK);
    queue->BeginFlush();
    const int64_t kept = queue->FramesKept();
    EXPECT_EQ(queue->Write(before.data(), before.size()), S_FALSE);
    queue->Finish();
    queue->EndFlush();
    const std::vector<uint8_t> after = Counting(1000, 30);
    ASSERT_EQ(queue->Write(after.data(), after.size()), S_OK);
    queue->Finish();
    ASSERT_TRUE(AwaitTold(&finishes));
    EXPECT_EQ(finishes, 1) << "the end asked for during the flush was forgotten";
    std::vector<uint8_t> expected(before.begin(), before.begin() + kept * kFrameBytes);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(DataOf(static_cast<int>(kept) + 30), expected);
}

TEST_F(QueuedFileWriterTest, AFileThatFailsIsToldOnceAndTurnsLaterWritesAway) {
    Open(O_RDONLY);
    const std::vector<uint8_t> bytes = Counting(0, 16);
    HRESULT result = S_OK;
    // The writer's buffer fills before the first write to the descriptor fails.
    for (int i = 0; i < 100000 && result == S_OK; ++i) result = queue->Write(bytes.data(), bytes.size());
    EXPECT_EQ(result, E_FAIL);
    ASSERT_TRUE(AwaitTold(&failures));
    EXPECT_EQ(reason, std::strerror(EBADF));
    queue->Finish();
    EXPECT_EQ(queue->Write(bytes.data(), bytes.size()), E_FAIL);
    queue.reset();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(finishes, 0);
}

}  // namespace
