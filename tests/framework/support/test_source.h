// A small source filter for tests: one output pin ("Out") that offers a list of types,
// accepts exactly those, can mark the allocator it chooses read-only, and delivers samples
// that the test describes. Deliver may be called from a streaming thread of the test.
#pragma once

#include <mutex>
#include <vector>

#include "framework/filter_base.h"
#include "framework/output_pin_base.h"
#include "tests/framework/support/test_media_types.h"

struct SourceOptions {
    std::vector<const AM_MEDIA_TYPE*> types;  // offered and accepted, in order; copied
    HRESULT refusal = S_FALSE;                // what VetMediaType answers for other types
    bool readOnly = false;      // notify the chosen allocator as read-only
    bool plainSamples = false;  // deliver samples without IMediaSample2
    ALLOCATOR_PROPERTIES buffers = {4, 256, 1, 0};
    const char16_t* pinName = u"Source output";
    // Answered by the pin for IID_IMediaSeeking and IID_IMediaPosition when set; the test
    // keeps them alive.
    IUnknown* seeking = nullptr;
    IUnknown* position = nullptr;
};

// What one delivered sample carries.
struct SampleContent {
    std::vector<BYTE> data;
    bool withTimes = true;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    bool withMediaTimes = false;
    LONGLONG mediaStart = 0;
    LONGLONG mediaStop = 0;
    bool syncPoint = false;
    bool discontinuity = false;
    bool preroll = false;
    const AM_MEDIA_TYPE* newType = nullptr;  // announced with the sample
};

class TestSourcePin;

class TestSource final : public FilterBase {
public:
    // One reference owned by the caller.
    static TestSource* Create(const SourceOptions& options);

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    int PinCount() override { return 1; }
    PinBase* PinAt(int index) override;

    IPin* Output();
    TestSourcePin* OutputPin() { return pin; }

    // Fills a buffer of the output allocator as described and passes it downstream. The
    // result of the delivery, or of getting the buffer. Records the buffer it wrote.
    HRESULT Deliver(const SampleContent& content);
    std::vector<const BYTE*> DeliveredBuffers();

private:
    explicit TestSource(const SourceOptions& options);
    ~TestSource() override;

    CriticalSection lock;
    TestSourcePin* pin;
    std::mutex recordLock;
    std::vector<const BYTE*> delivered;
};

class TestSourcePin final : public OutputPinBase {
public:
    TestSourcePin(TestSource* filter, CriticalSection* lock, const SourceOptions& options);

    HRESULT InnerQueryInterface(REFIID iid, void** object) override;

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryId(LPWSTR* id) override;
    HRESULT SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) override;
    HRESULT ChooseAllocator(IMemInputPin* input, IMemAllocator** chosen) override;
    // Records quality messages from downstream.
    HRESULT Notify(IBaseFilter* sender, Quality quality) override;

    // Every type the pin was asked to accept, in order.
    std::vector<TypeRecord>& VettedTypes() { return vetted; }
    int QualityMessages() const { return qualityMessages; }
    bool PlainSamples() const { return plainSamples; }

private:
    HRESULT OfferReadOnly(IMemInputPin* input, IMemAllocator* allocator);

    std::vector<TypeRecord> types;
    std::vector<TypeRecord> vetted;
    const bool readOnly;
    const bool plainSamples;
    const HRESULT refusal;
    const ALLOCATOR_PROPERTIES buffers;
    IUnknown* const seeking;
    IUnknown* const position;
    int qualityMessages = 0;
};
