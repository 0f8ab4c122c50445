#include "amplifier/sample_tap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// One buffer through the tap, the processing standing in as adding 1 to every byte.
bool PassBuffer(SampleTap& tap, std::vector<uint8_t>& buffer) {
    const bool kept = tap.BeginBuffer(buffer.data(), buffer.size());
    for (uint8_t& byte : buffer) ++byte;
    if (kept) tap.EndBuffer(buffer.data(), buffer.size());
    return kept;
}

// Whole buffers fill the room; one that no longer fits is left out of both copies, and
// reading makes room again. The copies wrap round the room's end unbroken.
TEST(SampleTap, BuffersThatDoNotFitAreLeftOutWholeAndTheCopiesWrapAround) {
    SampleTap tap;
    std::vector<uint8_t> buffer(SampleTap::kRoomBytes / 3 / 4 * 4 + 4, 7);
    EXPECT_FALSE(PassBuffer(tap, buffer)) << "not keeping";
    tap.Keep(true);
    EXPECT_TRUE(PassBuffer(tap, buffer));
    EXPECT_TRUE(PassBuffer(tap, buffer));
    EXPECT_FALSE(PassBuffer(tap, buffer)) << "a third does not fit";
    std::vector<uint8_t> in(SampleTap::kRoomBytes);
    std::vector<uint8_t> out(SampleTap::kRoomBytes);
    ASSERT_EQ(tap.Read(in.data(), out.data(), buffer.size(), 4), buffer.size());
    EXPECT_EQ(in[0], 8) << "each pass adds 1; the first was not kept";
    EXPECT_EQ(out[0], 9);
    EXPECT_TRUE(PassBuffer(tap, buffer)) << "room again";
    ASSERT_EQ(tap.Read(in.data(), out.data(), in.size(), 4), 2 * buffer.size());
    EXPECT_EQ(in[0], 9) << "the second kept, then the one after the buffer left out";
    EXPECT_EQ(in[buffer.size()], 11);
    EXPECT_EQ(out[buffer.size()], 12);
    for (uint8_t value = 0; value < 4; ++value) {
        std::fill(buffer.begin(), buffer.end(), value);
        ASSERT_TRUE(PassBuffer(tap, buffer)) << int{value};
        ASSERT_EQ(tap.Read(in.data(), out.data(), in.size(), 4), buffer.size());
        EXPECT_TRUE(std::all_of(in.begin(), in.begin() + static_cast<ptrdiff_t>(buffer.size()),
                                [&](uint8_t byte) { return byte == value; }));
        EXPECT_TRUE(std::all_of(out.begin(), out.begin() + static_cast<ptrdiff_t>(buffer.size()),
                                [&](uint8_t byte) { return byte == value + 1; }));
    }
    EXPECT_EQ(tap.Read(in.data(), out.data(), in.size(), 4), 0u);
    EXPECT_EQ(tap.Read(in.data(), out.data(), in.size(), 0), 0u);
}

// A streaming thread writes numbered buffers while the reader takes what has come: every
// frame read in is one that was written, in order, and its copy out is its processed self.
TEST(SampleTap, AReaderOnAnotherThreadSeesWholeBuffersInOrder) {
    SampleTap tap;
    tap.Keep(true);
    constexpr int kBuffers = 4000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::vector<uint8_t> buffer(4096);
        for (int number = 0; number < kBuffers; ++number) {
            for (size_t at = 0; at < buffer.size(); at += 4) {
                const auto word = static_cast<uint32_t>(number);
                std::memcpy(buffer.data() + at, &word, 4);
            }
            const bool kept = tap.BeginBuffer(buffer.data(), buffer.size());
            for (size_t at = 0; at < buffer.size(); at += 4) buffer[at] ^= 0xFF;
            if (kept) tap.EndBuffer(buffer.data(), buffer.size());
        }
        done = true;
    });
    std::vector<uint8_t> in(20000);
    std::vector<uint8_t> out(20000);
    uint32_t last = 0;
    size_t frames = 0;
    bool inOrder = true;
    bool processed = true;
    while (true) {
        const bool finished = done.load();
        const size_t bytes = tap.Read(in.data(), out.data(), in.size(), 4);
        for (size_t at = 0; at < bytes; at += 4) {
            uint32_t word = 0;
            std::memcpy(&word, in.data() + at, 4);
            inOrder = inOrder && word >= last;
            last = word;
            processed = processed && out[at] == (in[at] ^ 0xFF) && std::memcmp(out.data() + at + 1, in.data() + at + 1, 3) == 0;
        }
        frames += bytes / 4;
        if (finished && bytes == 0) break;
    }
    writer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(processed);
    EXPECT_EQ(frames % 1024, 0u) << "whole buffers only";
    EXPECT_GT(frames, 0u);
}

}  // namespace
