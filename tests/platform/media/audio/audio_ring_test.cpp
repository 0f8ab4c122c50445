/*
 * Checks AudioRing, a bounded byte queue, from its two ends: a writer whose Write blocks while the
 * queue is full, and a reader whose Read returns at once with whatever is there, possibly nothing.
 * The tests feed a known byte pattern in one side and compare what comes out of the other. They
 * cover order across the wrap, the point at which a blocked writer is woken, and a flush, which
 * makes Write return false from BeginFlush until EndFlush.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "platform/media/audio/detail/audio_ring.h"
#include "tests/framework/support/watchdog.h"

namespace {

using namespace std::chrono_literals;

// The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 while byte 256 is
// 1, so a lost or doubled stretch of 256 bytes shows up too.
std::vector<uint8_t> Counting(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Everything queued, read back at once.
std::vector<uint8_t> Drain(AudioRing& ring, size_t most) {
    std::vector<uint8_t> bytes(most);
    // One Read may give fewer bytes than asked for, and the vector is cut to that count.
    bytes.resize(ring.Read(bytes.data(), bytes.size()));
    return bytes;
}

TEST(AudioRingTest, BytesComeOutInOrderAcrossTheWrapWhateverTheSizes) {
    Watchdog watchdog(20s, "AudioRingTest.BytesComeOutInOrderAcrossTheWrapWhateverTheSizes");
    // Write sizes below, at and above the capacity, none a divisor of it.
    const std::vector<uint8_t> data = Counting(20000);
    AudioRing ring(97);
    std::thread writer([&] {
        const size_t sizes[] = {1, 13, 96, 97, 98, 250, 3};
        size_t at = 0;
        for (size_t i = 0; at < data.size(); ++i) {
            // The last write is clipped to what is left. One round of sizes adds up to 558 bytes,
            // so 35 rounds make 19530 and the final 250 becomes 165.
            const size_t size = std::min(sizes[i % std::size(sizes)], data.size() - at);
            ASSERT_TRUE(ring.Write(data.data() + at, size));
            at += size;
        }
    });
    std::vector<uint8_t> played;
    const size_t reads[] = {5, 64, 1, 31};
    for (size_t i = 0; played.size() < data.size(); ++i) {
        std::vector<uint8_t> chunk(reads[i % std::size(reads)]);
        chunk.resize(ring.Read(chunk.data(), chunk.size()));
        played.insert(played.end(), chunk.begin(), chunk.end());
        // An empty read just means the writer has not caught up, not that the data has ended.
        if (chunk.empty()) std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(played == data);
}

TEST(AudioRingTest, AWriterThatFindsItFullWaitsUntilHalfHasDrained) {
    Watchdog watchdog(20s, "AudioRingTest.AWriterThatFindsItFullWaitsUntilHalfHasDrained");
    const std::vector<uint8_t> data = Counting(130);
    AudioRing ring(100);
    ASSERT_TRUE(ring.Write(data.data(), 100));
    std::promise<void> started;
    auto written = std::async(std::launch::async, [&] {
        // Signalled from inside the thread, so that the timeout below shows a blocked Write and
        // not a thread that was slow to start.
        started.set_value();
        return ring.Write(data.data() + 100, 30);
    });
    started.get_future().wait();
    EXPECT_EQ(written.wait_for(50ms), std::future_status::timeout) << "a full queue holds the writer";
    // Room for all 30 bytes appears after 30 bytes were read, but the writer sleeps on to half.
    std::vector<uint8_t> played = Drain(ring, 49);
    EXPECT_EQ(written.wait_for(100ms), std::future_status::timeout) << "woken before half the queue was free";
    // Takes the 51 old bytes and so frees the whole queue, which lets the writer go on.
    const std::vector<uint8_t> rest = Drain(ring, 100);
    EXPECT_EQ(rest.size(), 51u) << "nothing written while less than half was free";
    played.insert(played.end(), rest.begin(), rest.end());
    // Waiting for the result first makes sure all 30 bytes are queued before the last drain.
    ASSERT_TRUE(written.get());
    const std::vector<uint8_t> last = Drain(ring, 100);
    played.insert(played.end(), last.begin(), last.end());
    EXPECT_TRUE(played == data);
}

TEST(AudioRingTest, FlushEmptiesTheQueueAndTurnsAWaitingWriterAway) {
    Watchdog watchdog(20s, "AudioRingTest.FlushEmptiesTheQueueAndTurnsAWaitingWriterAway");
    const std::vector<uint8_t> data = Counting(300);
    AudioRing ring(100);
    // 300 bytes never fit into 100, so without a reader this write cannot finish by itself.
    auto written = std::async(std::launch::async, [&] { return ring.Write(data.data(), data.size()); });
    EXPECT_EQ(written.wait_for(100ms), std::future_status::timeout) << "a full queue holds the writer";
    ring.BeginFlush();
    EXPECT_FALSE(written.get());
    EXPECT_TRUE(Drain(ring, 300).empty());
    EXPECT_FALSE(ring.Write(data.data(), 1)) << "refused until the flush ends";
    ring.EndFlush();
    EXPECT_TRUE(ring.Write(data.data(), 1));
    // Just the new byte comes out: nothing of the interrupted write survives the flush.
    EXPECT_EQ(Drain(ring, 300), std::vector<uint8_t>(1, data[0]));
}

}  // namespace
