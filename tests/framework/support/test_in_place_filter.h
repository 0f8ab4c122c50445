// An in-place filter for tests: accepts audio types, adds one to every byte of each
// sample it modifies (or answers what the test chose), and counts its streaming hooks.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "framework/in_place_transform_filter.h"
#include "framework/pin_base.h"

class TestInPlaceFilter final : public InPlaceTransformFilter {
public:
    // One reference owned by the caller.
    static TestInPlaceFilter* Create(bool modifiesData = true);

    HRESULT VetInputType(const AM_MEDIA_TYPE* type) override;
    HRESULT ModifySample(IMediaSample* sample) override;
    HRESULT StreamingStarts() override;
    HRESULT StreamingStops() override;
    LONG CurrentPinVersion() override { return pinVersion.load(); }
    // Null for the pin that SetMissingPin named.
    PinBase* PinAt(int index) override { return index == missingPin ? nullptr : InPlaceTransformFilter::PinAt(index); }

    IPin* Input() { return PinAt(0); }
    IPin* Output() { return PinAt(1); }

    // The next ModifySample calls answer these instead of modifying.
    void QueueModifyResults(std::vector<HRESULT> results);
    void SetStreamingStartsResult(HRESULT result) { startsResult = result; }
    void SetStreamingStopsResult(HRESULT result) { stopsResult = result; }
    void SetPinVersion(LONG version) { pinVersion = version; }
    // The pin at `index` goes missing from the pin set; -1 brings it back.
    void SetMissingPin(int index) { missingPin = index; }

    // Buffers ModifySample saw, in order.
    std::vector<const BYTE*> ModifiedBuffers();
    int StreamingStartsCalls() const { return startsCalls; }
    int StreamingStopsCalls() const { return stopsCalls; }

private:
    explicit TestInPlaceFilter(bool modifiesData);

    std::mutex lock;
    std::deque<HRESULT> modifyResults;
    std::vector<const BYTE*> modified;
    HRESULT startsResult = S_OK;
    HRESULT stopsResult = S_OK;
    int startsCalls = 0;
    int stopsCalls = 0;
    std::atomic<LONG> pinVersion{1};
    int missingPin = -1;
};
