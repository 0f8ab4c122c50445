/*
 * Lets a test steer and watch the hooks of an in-place filter. Each modify call logs the buffer
 * and then answers the next queued result, or changes the data when none is queued. One lock
 * covers the queue and the log, which the streaming and test threads share.
 */
#include "tests/framework/support/test_in_place_filter.h"

#include "platform/dshow/errors.h"

namespace {

constexpr CLSID CLSID_TestInPlaceFilter = {0x7E57AA03, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};

}  // namespace

TestInPlaceFilter* TestInPlaceFilter::Create(bool modifiesData) {
    auto* filter = new TestInPlaceFilter(modifiesData);
    filter->AddRef();
    return filter;
}

TestInPlaceFilter::TestInPlaceFilter(bool modifiesData)
    : InPlaceTransformFilter(nullptr, CLSID_TestInPlaceFilter, modifiesData) {}

HRESULT TestInPlaceFilter::VetInputType(const AM_MEDIA_TYPE* type) {
    if (type == nullptr) return E_POINTER;
    // Only the major type counts; any subtype and format passes.
    return type->majortype == MEDIATYPE_Audio ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT TestInPlaceFilter::ModifySample(IMediaSample* sample) {
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    std::lock_guard<std::mutex> guard(lock);
    modified.push_back(buffer);
    if (!modifyResults.empty()) {
        // With S_FALSE and E_FAIL queued, the first two calls answer those and leave the data
        // alone; the third modifies.
        const HRESULT result = modifyResults.front();
        modifyResults.pop_front();
        return result;
    }
    const LONG length = sample->GetActualDataLength();
    // Bytes wrap around: 0x10 becomes 0x11, and 0xFF becomes 0x00.
    for (LONG i = 0; i < length; ++i) ++buffer[i];
    return S_OK;
}

HRESULT TestInPlaceFilter::StreamingStarts() {
    ++startsCalls;
    return startsResult;
}

HRESULT TestInPlaceFilter::StreamingStops() {
    ++stopsCalls;
    return stopsResult;
}

void TestInPlaceFilter::QueueModifyResults(std::vector<HRESULT> results) {
    std::lock_guard<std::mutex> guard(lock);
    // Replaces results left over from an earlier call.
    modifyResults.assign(results.begin(), results.end());
}

std::vector<const BYTE*> TestInPlaceFilter::ModifiedBuffers() {
    std::lock_guard<std::mutex> guard(lock);
    return modified;
}
