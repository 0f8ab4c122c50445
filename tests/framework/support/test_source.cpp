/*
 * Plays the upstream end of a test graph: the test describes a sample, and Deliver writes it into
 * a buffer from the output pin's allocator and sends it on. The pin settles the connection
 * beforehand, by vetting types against a fixed list, sizing the buffers and choosing an allocator,
 * read-only if asked. The filter keeps the addresses of the buffers it wrote, under recordLock,
 * and the pin keeps the types it was asked about and a count of quality messages.
 */
#include "tests/framework/support/test_source.h"

#include <cstring>

#include "framework/task_string.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/seeking.h"
#include "platform/media/samples/single_pin.h"
#include "tests/framework/support/plain_sample.h"

namespace {

constexpr CLSID CLSID_TestSource = {0x7E57AA01, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};

}  // namespace

TestSource* TestSource::Create(const SourceOptions& options) {
    auto* source = new TestSource(options);
    source->AddRef();
    return source;
}

TestSource::TestSource(const SourceOptions& options)
    : FilterBase(nullptr, &lock, CLSID_TestSource), pin(new TestSourcePin(this, &lock, options)) {}

// The filter owns the pin, which is held by plain pointer.
TestSource::~TestSource() { delete pin; }

HRESULT TestSource::Stop() {
    CriticalSectionLock guard(lock);
    if (pin->IsConnected()) pin->Deactivate();
    state = State_Stopped;
    return S_OK;
}

HRESULT TestSource::Pause() { return BasePause(); }

HRESULT TestSource::FindPin(LPCWSTR id, IPin** found) { return FindSinglePin(pin, id, found); }

PinBase* TestSource::PinAt(int index) { return index == 0 ? pin : nullptr; }

IPin* TestSource::Output() { return pin; }

// Everything the sample carries is set before it is passed on, since the receiver reads it during
// the call. On an early return the ComPtr releases the sample.
HRESULT TestSource::Deliver(const SampleContent& content) {
    ComPtr<IMediaSample> sample;
    RETURN_IF_FAILED(pin->GetOutputBuffer(sample.Put(), nullptr, nullptr, 0));
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    const auto length = static_cast<LONG>(content.data.size());
    // Set before the copy, so a sample that refuses the length ends the delivery with nothing
    // written to its buffer.
    RETURN_IF_FAILED(sample->SetActualDataLength(length));
    if (length > 0) std::memcpy(buffer, content.data.data(), content.data.size());
    // The setters take pointers to non-const values, so the times are copied out of the const
    // description.
    REFERENCE_TIME start = content.start;
    REFERENCE_TIME stop = content.stop;
    if (content.withTimes) sample->SetTime(&start, &stop);
    LONGLONG mediaStart = content.mediaStart;
    LONGLONG mediaStop = content.mediaStop;
    if (content.withMediaTimes) sample->SetMediaTime(&mediaStart, &mediaStop);
    sample->SetSyncPoint(content.syncPoint);
    sample->SetDiscontinuity(content.discontinuity);
    sample->SetPreroll(content.preroll);
    if (content.newType != nullptr) sample->SetMediaType(const_cast<AM_MEDIA_TYPE*>(content.newType));
    {
        std::lock_guard<std::mutex> guard(recordLock);
        // Recorded before the sample is passed on, so the buffer is listed even if the delivery is
        // then refused.
        delivered.push_back(buffer);
    }
    if (!pin->PlainSamples()) return pin->PassSample(sample.Get());
    // The wrapping comes last because the settings above are made on the real sample. Adopt takes
    // over the reference that Wrap returns, without adding another.
    ComPtr<IMediaSample> plain = ComPtr<IMediaSample>::Adopt(PlainSample::Wrap(sample.Get()));
    return pin->PassSample(plain.Get());
}

std::vector<const BYTE*> TestSource::DeliveredBuffers() {
    std::lock_guard<std::mutex> guard(recordLock);
    return delivered;
}

TestSourcePin::TestSourcePin(TestSource* filter, CriticalSection* lock, const SourceOptions& options)
    : OutputPinBase(filter, lock, options.pinName),
      readOnly(options.readOnly),
      plainSamples(options.plainSamples),
      refusal(options.refusal),
      buffers(options.buffers),
      seeking(options.seeking),
      position(options.position) {
    for (const AM_MEDIA_TYPE* type : options.types) types.push_back(CopyType(*type));
}

// The two seeking interfaces come from the test's own objects when those are set. Otherwise the
// request falls through to the base class like any other.
HRESULT TestSourcePin::InnerQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IMediaSeeking && seeking != nullptr) return seeking->QueryInterface(iid, object);
    if (iid == IID_IMediaPosition && position != nullptr) return position->QueryInterface(iid, object);
    return OutputPinBase::InnerQueryInterface(iid, object);
}

HRESULT TestSourcePin::VetMediaType(const AM_MEDIA_TYPE* type) {
    // Recorded before the decision, so refused types appear in the list too, and a type asked
    // about twice appears twice.
    vetted.push_back(CopyType(*type));
    for (const TypeRecord& offered : types) {
        if (SameType(*offered, *type)) return S_OK;
    }
    return refusal;
}

HRESULT TestSourcePin::EnumMediaTypes(IEnumMediaTypes** result) {
    std::vector<const AM_MEDIA_TYPE*> list;
    for (const TypeRecord& type : types) list.push_back(type.get());
    *result = TypeListEnumerator::Create(list);
    return S_OK;
}

HRESULT TestSourcePin::QueryId(LPWSTR* id) { return DuplicateTaskString(u"Out", id); }

// The larger buffer size wins: with the default of 256 bytes, a request for 1024 gives 1024 and a
// request for 100 leaves 256. Count, alignment and prefix come from the options alone.
HRESULT TestSourcePin::SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* requested) {
    ALLOCATOR_PROPERTIES wanted = buffers;
    if (requested->cbBuffer > wanted.cbBuffer) wanted.cbBuffer = requested->cbBuffer;
    ALLOCATOR_PROPERTIES actual{};
    return allocator->SetProperties(&wanted, &actual);
}

HRESULT TestSourcePin::ChooseAllocator(IMemInputPin* input, IMemAllocator** chosen) {
    if (!readOnly) return OutputPinBase::ChooseAllocator(input, chosen);
    // As the base does, but every allocator is notified as read-only.
    *chosen = nullptr;
    // First attempt: the input pin's own allocator. With a sink that refuses to hand one out, the
    // pointer stays null and the second attempt follows.
    HRESULT result = input->GetAllocator(chosen);
    if (SUCCEEDED(result)) result = OfferReadOnly(input, *chosen);
    if (SUCCEEDED(result)) return S_OK;
    // An allocator that was obtained but could not be agreed on is released before the pointer is
    // reused; otherwise its reference would leak.
    if (*chosen != nullptr) (*chosen)->Release();
    *chosen = nullptr;
    result = MakeDefaultAllocator(chosen);
    if (SUCCEEDED(result)) result = OfferReadOnly(input, *chosen);
    // On failure the caller gets null and owns nothing; on success it owns one reference.
    if (FAILED(result) && *chosen != nullptr) {
        (*chosen)->Release();
        *chosen = nullptr;
    }
    return result;
}

HRESULT TestSourcePin::OfferReadOnly(IMemInputPin* input, IMemAllocator* allocator) {
    // Zeroed, so SizeBuffers applies the configured sizes unchanged. The sizes are set before the
    // input pin hears of the allocator.
    ALLOCATOR_PROPERTIES requested{};
    RETURN_IF_FAILED(SizeBuffers(allocator, &requested));
    return input->NotifyAllocator(allocator, TRUE);
}

// The message ends here: it is counted and reported as handled, whoever sent it.
HRESULT TestSourcePin::Notify(IBaseFilter*, Quality) {
    ++qualityMessages;
    return S_OK;
}
