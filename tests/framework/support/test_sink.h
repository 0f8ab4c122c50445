// A sink filter for tests: one input pin ("In") that accepts a list of types, records what
// it receives and releases each sample at once. It can refuse types with a chosen code,
// refuse to hand out an allocator, hand out one whose samples are plain, and hold a
// delivery until the next flush begins. Receive runs on the test's streaming thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "framework/filter_base.h"
#include "framework/input_pin_base.h"
#include "tests/framework/support/test_media_types.h"

struct SinkOptions {
    std::vector<const AM_MEDIA_TYPE*> types;  // accepted and offered, in order; copied
    HRESULT refusal = S_FALSE;                // what VetMediaType answers for other types
    bool allocatorFails = false;              // GetAllocator fails with E_NOTIMPL
    bool plainAllocator = false;              // GetAllocator hands out plain samples
    bool recordSamples = true;                // keep a copy of every sample received
    bool directionFails = false;              // QueryDirection writes PINDIR_OUTPUT and fails
};

// What the sink saw of one sample.
struct ReceivedSample {
    const BYTE* buffer;
    std::vector<BYTE> data;
    AM_SAMPLE2_PROPERTIES props;  // pMediaType is not kept
    TypeRecord type;              // the type announced with the sample, if any
    bool hasSample2;
    HRESULT mediaTimeResult;
    LONGLONG mediaStart;
    LONGLONG mediaStop;
};

class TestSinkPin;

class TestSink final : public FilterBase {
public:
    // One reference owned by the caller.
    static TestSink* Create(const SinkOptions& options);

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    int PinCount() override { return 1; }
    PinBase* PinAt(int index) override;

    IPin* Input();
    TestSinkPin* InputPin() { return pin; }

private:
    explicit TestSink(const SinkOptions& options);
    ~TestSink() override;

    CriticalSection lock;
    TestSinkPin* pin;
};

class TestSinkPin final : public InputPinBase {
public:
    TestSinkPin(TestSink* filter, CriticalSection* lock, const SinkOptions& options);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryId(LPWSTR* id) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    // Sends a quality message to the connected output pin.
    HRESULT SendQuality(const Quality& quality);
    // Deliveries wait in Receive until the next BeginFlush.
    void HoldDeliveries();
    // Waits until a held delivery is waiting; false after the timeout.
    bool WaitForHeldDelivery();
    // Any sample received while this is set counts as a violation.
    void ForbidDeliveries(bool forbid) { forbidden = forbid; }

    std::vector<ReceivedSample> TakeSamples();
    int ReceivedCount() const { return receivedCount.load(); }
    int Violations() const { return violations.load(); }
    int EndOfStreams() const { return endOfStreams.load(); }
    int Flushes() const { return flushes.load(); }
    bool LastNotifiedReadOnly() const { return lastReadOnly; }
    IMemAllocator* LastNotified() const { return lastNotified; }

private:
    void Record(IMediaSample* sample);

    std::vector<TypeRecord> types;
    const HRESULT refusal;
    const bool allocatorFails;
    const bool plainAllocator;
    const bool recordSamples;
    const bool directionFails;
    IMemAllocator* lastNotified = nullptr;  // identity only
    bool lastReadOnly = false;

    std::atomic<int> receivedCount{0};
    std::atomic<int> violations{0};
    std::atomic<int> endOfStreams{0};
    std::atomic<int> flushes{0};
    std::atomic<bool> forbidden{false};

    std::mutex holdLock;
    std::condition_variable holdChanged;
    bool holding = false;
    bool heldWaiting = false;

    std::mutex recordLock;
    std::vector<ReceivedSample> samples;
};
