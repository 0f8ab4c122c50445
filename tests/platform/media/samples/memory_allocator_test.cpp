/*
 * Checks the allocator that hands out media samples, through its whole cycle of SetProperties,
 * Commit, GetBuffer, return and Decommit. A sample goes back when its last reference is released,
 * and that is also what frees a waiting GetBuffer call or allows new properties after a decommit.
 * Two tests block a second thread in GetBuffer on purpose, under a watchdog that keeps a lost
 * wake-up from hanging the run. Others cover alignment, rejected requests, lifetime and the
 * resetting of reused samples.
 */
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "framework/output_pin_base.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/errors.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/watchdog.h"

namespace {

class MemoryAllocatorTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        ASSERT_EQ(NewMemoryAllocator(allocator.Put()), S_OK);
    }

    void TearDown() override {
        allocator.Reset();
        MediaTest::TearDown();
    }

    // Takes the request by value because SetProperties wants a pointer it could write through, and
    // callers pass literals. A failing ASSERT leaves only this helper, not the test that called
    // it.
    void Size(ALLOCATOR_PROPERTIES request) {
        ALLOCATOR_PROPERTIES actual{};
        ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
    }

    // With flags of 0 GetBuffer waits when no buffer is free, so call this only when one is.
    // Dropping the returned pointer gives the buffer back.
    ComPtr<IMediaSample> Take() {
        ComPtr<IMediaSample> sample;
        EXPECT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);
        return sample;
    }

    ComPtr<IMemAllocator> allocator;
};

}  // namespace

// At global scope, where lookup finds them for the platform's structure.
static bool operator==(const ALLOCATOR_PROPERTIES& a, const ALLOCATOR_PROPERTIES& b) {
    // The platform's structure has no comparison of its own, and EXPECT_EQ needs one.
    return a.cBuffers == b.cBuffers && a.cbBuffer == b.cbBuffer && a.cbAlign == b.cbAlign && a.cbPrefix == b.cbPrefix;
}

// Lets googletest print the four numbers on a failure instead of the raw bytes.
static std::ostream& operator<<(std::ostream& out, const ALLOCATOR_PROPERTIES& p) {
    return out << "{" << p.cBuffers << ", " << p.cbBuffer << ", " << p.cbAlign << ", " << p.cbPrefix << "}";
}

TEST_F(MemoryAllocatorTest, SetPropertiesReportsWhatItGranted) {
    struct Case {
        ALLOCATOR_PROPERTIES request;
        ALLOCATOR_PROPERTIES granted;
    };
    const Case cases[] = {
        {{2, 100, 16, 0}, {2, 100, 16, 0}},
        {{3, 10, 1, 5}, {3, 10, 1, 5}},
        {{0, 0, 0, 0}, {1, 1, 1, 0}},
        {{-3, -1, 0, -4}, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        ALLOCATOR_PROPERTIES request = c.request;
        ALLOCATOR_PROPERTIES actual{};
        ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
        EXPECT_EQ(actual, c.granted) << c.request;
        ALLOCATOR_PROPERTIES reported{};
        // The stored properties must be the granted ones, not the requested ones, as buffer users
        // size their writes by them.
        ASSERT_EQ(allocator->GetProperties(&reported), S_OK);
        EXPECT_EQ(reported, c.granted);
    }
}

TEST_F(MemoryAllocatorTest, AnAlignmentMustBeAPowerOfTwo) {
    // A power of two has a single bit set: 6 is 4 + 2 and 48 is 32 + 16, so both fail. An
    // alignment of 0 counts as 1, but a negative one such as -4 is refused.
    for (const LONG alignment : {3, 6, 48, -4}) {
        ALLOCATOR_PROPERTIES request = {1, 16, alignment, 0};
        ALLOCATOR_PROPERTIES actual{};
        EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_BADALIGN) << alignment;
    }
    ALLOCATOR_PROPERTIES request{};
    EXPECT_EQ(allocator->SetProperties(&request, nullptr), E_POINTER);
}

TEST_F(MemoryAllocatorTest, BuffersAreAlignedSeparateAndOfTheGrantedSize) {
    Size({4, 10, 64, 3});
    ASSERT_EQ(allocator->Commit(), S_OK);
    // All four samples are held at once. If each were released before the next was taken, the same
    // buffer could come back each time.
    ComPtr<IMediaSample> samples[4];
    std::set<uintptr_t> starts;
    for (auto& sample : samples) {
        sample = Take();
        BYTE* buffer = nullptr;
        ASSERT_EQ(sample->GetPointer(&buffer), S_OK);
        // The alignment applies to the data pointer itself, not to the 3 prefix bytes in front of
        // it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 64, 0u);
        EXPECT_EQ(sample->GetSize(), 10);
        for (int i = -3; i < 10; ++i) buffer[i] = 0x5A;  // prefix and data are writable
        starts.insert(reinterpret_cast<uintptr_t>(buffer));
    }
    ASSERT_EQ(starts.size(), 4u);
    // The set is sorted, so neighbours in it are neighbours in memory. They need at least 10 data
    // bytes plus 3 prefix bytes, 13 in all, to keep from overlapping.
    for (auto it = std::next(starts.begin()); it != starts.end(); ++it) EXPECT_GE(*it - *std::prev(it), 13u);
}

TEST_F(MemoryAllocatorTest, CommitNeedsPropertiesAndGetBufferACommit) {
    EXPECT_EQ(allocator->Commit(), VFW_E_SIZENOTSET);
    Size({1, 8, 1, 0});
    ComPtr<IMediaSample> sample;
    EXPECT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(sample.Get(), nullptr);
    // The null pointer is reported even though the allocator is not committed either, so the
    // argument is checked first.
    EXPECT_EQ(allocator->GetBuffer(nullptr, nullptr, nullptr, 0), E_POINTER);
    ASSERT_EQ(allocator->Commit(), S_OK);
    // A second Commit changes nothing and still succeeds.
    EXPECT_EQ(allocator->Commit(), S_OK);
    EXPECT_TRUE(Take());
}

TEST_F(MemoryAllocatorTest, PropertiesStayWhileCommittedOrWhileSamplesAreOut) {
    Size({1, 8, 1, 0});
    ASSERT_EQ(allocator->Commit(), S_OK);
    ALLOCATOR_PROPERTIES request = {2, 16, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_ALREADY_COMMITTED);
    ComPtr<IMediaSample> sample = Take();
    ASSERT_EQ(allocator->Decommit(), S_OK);
    // Decommit succeeds at once, but the memory stays in use as long as a sample is out, so the
    // properties cannot change yet.
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_BUFFERS_OUTSTANDING);
    // This pair does not take the count to zero, so it must not return the buffer. Only the final
    // release does.
    sample->AddRef();
    sample->Release();
    EXPECT_EQ(allocator->SetProperties(&request, &actual), VFW_E_BUFFERS_OUTSTANDING);
    sample.Reset();
    EXPECT_EQ(allocator->SetProperties(&request, &actual), S_OK);
}

TEST_F(MemoryAllocatorTest, GetBufferWaitsForAFreeBuffer) {
    Watchdog watchdog(std::chrono::seconds(60), "GetBuffer waiting for a buffer");
    Size({1, 8, 1, 0});
    ASSERT_EQ(allocator->Commit(), S_OK);
    ComPtr<IMediaSample> held = Take();
    BYTE* heldBuffer = nullptr;
    held->GetPointer(&heldBuffer);
    // The async policy is required: a deferred task would not start until get(), and wait_for
    // would report deferred instead of a timeout.
    auto waiting = std::async(std::launch::async, [this] {
        IMediaSample* sample = nullptr;
        const HRESULT result = allocator->GetBuffer(&sample, nullptr, nullptr, 0);
        BYTE* buffer = nullptr;
        if (sample != nullptr) {
            sample->GetPointer(&buffer);
            sample->Release();
        }
        return std::make_pair(result, buffer);
    });
    // Running into the timeout is the expected result, as it shows the caller blocked while the
    // only buffer is out.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    held.Reset();
    const auto [result, buffer] = waiting.get();
    EXPECT_EQ(result, S_OK);
    // With a single buffer, the same address shows that the waiting call received the returned one
    // and not extra memory.
    EXPECT_EQ(buffer, heldBuffer);
}

TEST_F(MemoryAllocatorTest, DecommitWakesWaitingCallersWithAFailure) {
    Watchdog watchdog(std::chrono::seconds(60), "GetBuffer woken by Decommit");
    Size({1, 8, 1, 0});
    ASSERT_EQ(allocator->Commit(), S_OK);
    ComPtr<IMediaSample> held = Take();
    auto waiting = std::async(std::launch::async, [this] {
        ComPtr<IMediaSample> sample;
        return allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0);
    });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // The buffer is still held at this point, so the waiting thread can be woken only by the
    // decommit.
    ASSERT_EQ(allocator->Decommit(), S_OK);
    EXPECT_EQ(waiting.get(), VFW_E_NOT_COMMITTED);
    held.Reset();
    ComPtr<IMediaSample> sample;
    EXPECT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    // A failed wait does no lasting harm: once the buffer is back, a new Commit makes the
    // allocator usable again.
    ASSERT_EQ(allocator->Commit(), S_OK);
    EXPECT_TRUE(Take());
}

TEST_F(MemoryAllocatorTest, TheAllocatorOutlivesItsLastSample) {
    Size({2, 8, 1, 0});
    ASSERT_EQ(allocator->Commit(), S_OK);
    ComPtr<IMediaSample> sample = Take();
    // Drops the test's last reference while a sample is out. The sample has to keep the allocator
    // alive, since its memory belongs there.
    allocator.Reset();
    BYTE* buffer = nullptr;
    ASSERT_EQ(sample->GetPointer(&buffer), S_OK);
    // Index 7 is the last of the 8 bytes, so the whole buffer must still be valid.
    buffer[7] = 1;
    EXPECT_EQ(sample->SetActualDataLength(8), S_OK);
    sample.Reset();
}

TEST_F(MemoryAllocatorTest, AReturnedSampleComesBackClean) {
    // A single buffer guarantees that the second GetBuffer returns the very sample that was
    // dirtied in the block below.
    Size({1, 8, 1, 0});
    ASSERT_EQ(allocator->Commit(), S_OK);
    {
        ComPtr<IMediaSample> sample = Take();
        sample->SetSyncPoint(TRUE);
        sample->SetDiscontinuity(TRUE);
        sample->SetActualDataLength(5);
        LONGLONG media[2] = {1, 2};
        sample->SetMediaTime(&media[0], &media[1]);
        AM_MEDIA_TYPE type{};
        type.majortype = MEDIATYPE_Audio;
        sample->SetMediaType(&type);
    }
    REFERENCE_TIME start = 50;
    REFERENCE_TIME stop = 60;
    ComPtr<IMediaSample> sample;
    // The times passed to GetBuffer are put on the sample, and they are the only state it may
    // carry. The skipped-frame flag does not appear as a discontinuity.
    ASSERT_EQ(allocator->GetBuffer(sample.Put(), &start, &stop, AM_GBF_PREVFRAMESKIPPED), S_OK);
    EXPECT_EQ(sample->IsSyncPoint(), S_FALSE);
    EXPECT_EQ(sample->IsDiscontinuity(), S_FALSE);
    EXPECT_EQ(sample->GetActualDataLength(), 0);
    AM_MEDIA_TYPE* type = nullptr;
    EXPECT_EQ(sample->GetMediaType(&type), S_FALSE);
    LONGLONG media[2];
    EXPECT_EQ(sample->GetMediaTime(&media[0], &media[1]), VFW_E_MEDIA_TIME_NOT_SET);
    REFERENCE_TIME times[2];
    ASSERT_EQ(sample->GetTime(&times[0], &times[1]), S_OK);
    EXPECT_EQ(times[0], 50);
    EXPECT_EQ(times[1], 60);
}

TEST_F(MemoryAllocatorTest, ReleaseBufferTakesOnlyItsOwnReturningSamples) {
    Size({1, 8, 1, 0});
    ASSERT_EQ(allocator->Commit(), S_OK);
    ComPtr<IMediaSample> sample = Take();
    // The sample is still referenced, so taking it back would hand the same memory to two users.
    // The other refusals are a sample from a different allocator and a null pointer.
    EXPECT_EQ(allocator->ReleaseBuffer(sample.Get()), E_INVALIDARG);
    ComPtr<IMemAllocator> other;
    ASSERT_EQ(NewMemoryAllocator(other.Put()), S_OK);
    EXPECT_EQ(other->ReleaseBuffer(sample.Get()), E_INVALIDARG);
    EXPECT_EQ(allocator->ReleaseBuffer(nullptr), E_INVALIDARG);
}

TEST_F(MemoryAllocatorTest, AnAbsurdRequestFailsAtCommit) {
    // 2^20 buffers of 2^20 bytes make 2^40 bytes, too many for a 32-bit product. SetProperties
    // accepts the request because memory is allocated only at Commit.
    Size({1 << 20, 1 << 20, 1, 0});
    EXPECT_EQ(allocator->Commit(), E_OUTOFMEMORY);
    // The failed commit must leave the allocator uncommitted, or these new properties would be
    // refused.
    Size({2, 8, 1, 0});
    EXPECT_EQ(allocator->Commit(), S_OK);
}

TEST_F(MemoryAllocatorTest, CannotBeAggregated) {
    IUnknown* object = nullptr;
    IUnknown* outer = allocator.Get();
    // Asks for IUnknown because COM allows aggregation with that interface only, so the refusal is
    // about the outer object and not the interface.
    EXPECT_EQ(CoCreateInstance(CLSID_MemoryAllocator, outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    void* none = &none;
    EXPECT_EQ(allocator->QueryInterface(IID_IMediaSample, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}
