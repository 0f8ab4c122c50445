// One streaming thread delivers samples through an in-place filter while the test thread
// pauses, runs, flushes and stops the filter at random points. Run under ThreadSanitizer
// by scripts/test.sh; a watchdog turns a deadlock into a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "platform/dshow/errors.h"
#include "platform/dshow/wave_format.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/test_chain.h"
#include "tests/framework/support/watchdog.h"

namespace {

// Each round is one full cycle of pause, optional run, optional flush and stop.
constexpr int kRounds = 1000;
// Repeats the same sequence of choices in each run; the interleaving of the two threads still
// varies.
constexpr unsigned kSeed = 20240611;

class StreamingStressTest : public MediaTest, public ::testing::WithParamInterface<bool> {};

// Results a delivery may have while the filter changes state under it.
bool ExpectedDeliveryResult(HRESULT result) {
    // Compared value by value rather than with SUCCEEDED, so that an unlisted success code counts
    // as unexpected too.
    return result == S_OK || result == S_FALSE || result == VFW_E_WRONG_STATE || result == VFW_E_NOT_COMMITTED;
}

}  // namespace

TEST_P(StreamingStressTest, StateChangesAtRandomPointsNeitherDeadlockNorLetSamplesThroughAfterStop) {
    Watchdog watchdog(std::chrono::seconds(600), "the streaming stress test");
    const TypeRecord pcm16 = AudioType(WAVE_FORMAT_PCM, 16);
    SourceOptions sourceOptions{{pcm16.get()}};
    sourceOptions.readOnly = GetParam();
    SinkOptions sinkOptions{{pcm16.get()}};
    // The sink only counts here; recording would copy every sample of all rounds into its list.
    sinkOptions.recordSamples = false;
    Chain chain(sourceOptions, sinkOptions);
    ASSERT_EQ(chain.ConnectBoth(), S_OK);
    // Proves that the parameter really selects the mode: with a read-only source the filter must
    // use two allocators, otherwise one.
    ASSERT_EQ(chain.filter->AllocatorsDiffer(), GetParam());
    TestSinkPin* sink = chain.sink->InputPin();
    // The sink keeps running through all rounds, so it is the filter's own Stop that has to keep
    // samples away from it.
    ASSERT_EQ(chain.sink->Run(0), S_OK);

    std::atomic<bool> quit{false};
    // S_OK stands for "nothing unexpected"; a later unexpected result overwrites an earlier one.
    std::atomic<HRESULT> unexpected{S_OK};
    std::thread streaming([&] {
        const SampleContent content{std::vector<BYTE>(64, 0x10)};
        while (!quit.load()) {
            const HRESULT result = chain.source->Deliver(content);
            if (!ExpectedDeliveryResult(result)) unexpected = result;
            // Without a committed allocator Deliver fails at once, so a short sleep keeps this
            // loop from spinning between rounds.
            if (result == VFW_E_NOT_COMMITTED) std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });

    std::mt19937 random(kSeed);
    auto pause = [&random] { std::this_thread::sleep_for(std::chrono::microseconds(random() % 300)); };
    for (int round = 0; round < kRounds; ++round) {
        // Lifted before anything starts, as a delivery may arrive as soon as the filter and source
        // are active.
        sink->ForbidDeliveries(false);
        ASSERT_EQ(chain.filter->Pause(), S_OK);
        ASSERT_EQ(chain.source->Pause(), S_OK);
        // About half of the rounds stay paused, so that Stop is tried from both states.
        if (random() % 2 == 0) {
            ASSERT_EQ(chain.filter->Run(0), S_OK);
            ASSERT_EQ(chain.source->Run(0), S_OK);
        }
        pause();
        if (random() % 3 == 0) {
            ASSERT_EQ(chain.filter->Input()->BeginFlush(), S_OK);
            pause();
            ASSERT_EQ(chain.filter->Input()->EndFlush(), S_OK);
        }
        pause();
        ASSERT_EQ(chain.filter->Stop(), S_OK);
        // Set only once the filter's Stop has returned, while the source is still active and the
        // other thread still delivers. A sample that arrives from here on is a violation.
        sink->ForbidDeliveries(true);
        ASSERT_EQ(chain.source->Stop(), S_OK);
        if (random() % 4 == 0) pause();
    }
    quit = true;
    // After the join no delivery is under way, so the counts below are final.
    streaming.join();

    EXPECT_EQ(sink->Violations(), 0) << "samples delivered after Stop returned (seed " << kSeed << ")";
    EXPECT_EQ(unexpected.load(), S_OK);
    // Without a single received sample, zero violations would prove nothing.
    EXPECT_GT(sink->ReceivedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllocatorModes, StreamingStressTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "CopyingFromReadOnlyUpstream" : "SharedAllocator";
                         });
