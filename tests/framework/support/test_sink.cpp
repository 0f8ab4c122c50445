/*
 * Plays the downstream end of a test graph through one input pin. Each delivery passes the base
 * class's checks first; an accepted sample is counted, optionally copied, and may then be held in
 * Receive until BeginFlush lets it go. The streaming thread and the test thread share this state:
 * holdLock guards the two hold flags, recordLock guards the recorded samples, and the counters are
 * atomic. A test arms the hold before it delivers, waits for the delivery to block, and then
 * flushes.
 */
#include "tests/framework/support/test_sink.h"

#include <chrono>

#include "framework/output_pin_base.h"
#include "framework/task_string.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/errors.h"
#include "platform/media/samples/single_pin.h"
#include "tests/framework/support/plain_sample.h"

namespace {

constexpr CLSID CLSID_TestSink = {0x7E57AA02, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};

}  // namespace

TestSink* TestSink::Create(const SinkOptions& options) {
    auto* sink = new TestSink(options);
    sink->AddRef();
    return sink;
}

TestSink::TestSink(const SinkOptions& options)
    : FilterBase(nullptr, &lock, CLSID_TestSink), pin(new TestSinkPin(this, &lock, options)) {}

// The pin is held by plain pointer and belongs to the filter, so it lives exactly as long as the
// filter does.
TestSink::~TestSink() { delete pin; }

HRESULT TestSink::Stop() {
    CriticalSectionLock guard(lock);
    if (pin->IsConnected()) pin->Deactivate();
    state = State_Stopped;
    return S_OK;
}

HRESULT TestSink::Pause() { return BasePause(); }

HRESULT TestSink::FindPin(LPCWSTR id, IPin** found) { return FindSinglePin(pin, id, found); }

PinBase* TestSink::PinAt(int index) { return index == 0 ? pin : nullptr; }

IPin* TestSink::Input() { return pin; }

TestSinkPin::TestSinkPin(TestSink* filter, CriticalSection* lock, const SinkOptions& options)
    : InputPinBase(filter, lock, u"Sink input"),
      refusal(options.refusal),
      allocatorFails(options.allocatorFails),
      plainAllocator(options.plainAllocator),
      recordSamples(options.recordSamples),
      directionFails(options.directionFails) {
    // The types are copied, so the caller may free its own once construction is done.
    for (const AM_MEDIA_TYPE* type : options.types) types.push_back(CopyType(*type));
}

// The first match in the list wins. The default refusal, S_FALSE, is still a success code, so a
// caller must compare with S_OK to notice it.
HRESULT TestSinkPin::VetMediaType(const AM_MEDIA_TYPE* type) {
    for (const TypeRecord& accepted : types) {
        if (SameType(*accepted, *type)) return S_OK;
    }
    return refusal;
}

HRESULT TestSinkPin::EnumMediaTypes(IEnumMediaTypes** result) {
    std::vector<const AM_MEDIA_TYPE*> list;
    for (const TypeRecord& type : types) list.push_back(type.get());
    *result = TypeListEnumerator::Create(list);
    return S_OK;
}

HRESULT TestSinkPin::QueryId(LPWSTR* id) { return DuplicateTaskString(u"In", id); }

// The failing variant also writes a wrong direction, so a caller that ignores the result acts on a
// visibly false value.
HRESULT TestSinkPin::QueryDirection(PIN_DIRECTION* result) {
    if (!directionFails) return InputPinBase::QueryDirection(result);
    *result = PINDIR_OUTPUT;
    return E_FAIL;
}

HRESULT TestSinkPin::GetAllocator(IMemAllocator** result) {
    if (allocatorFails) {
        if (result != nullptr) *result = nullptr;
        return E_NOTIMPL;
    }
    // Held across the null check and the assignment, so two callers cannot both create an
    // allocator. Later calls find the first one and go straight to the base.
    CriticalSectionLock guard(*pinLock);
    if (allocator == nullptr && plainAllocator) {
        ComPtr<IMemAllocator> real;
        RETURN_IF_FAILED(NewMemoryAllocator(real.Put()));
        allocator = PlainAllocator::Wrap(real.Get());
    }
    return InputPinBase::GetAllocator(result);
}

HRESULT TestSinkPin::NotifyAllocator(IMemAllocator* notified, BOOL readOnly) {
    // Noted before the base class decides, so a notification it refuses is recorded too. No
    // reference is taken: the pointer serves for comparison, not for calls.
    lastNotified = notified;
    lastReadOnly = readOnly != FALSE;
    return InputPinBase::NotifyAllocator(notified, readOnly);
}

// Only S_OK counts as received; S_FALSE or an error goes back to the caller without being counted,
// recorded or held.
HRESULT TestSinkPin::Receive(IMediaSample* sample) {
    const HRESULT result = InputPinBase::Receive(sample);
    if (result == S_OK) {
        if (forbidden.load()) ++violations;
        ++receivedCount;
        if (recordSamples) Record(sample);
    }
    // Must follow Record, which still reads the media type in the sample properties.
    ReleaseSampleType();
    std::unique_lock<std::mutex> guard(holdLock);
    if (result == S_OK && holding) {
        heldWaiting = true;
        holdChanged.notify_all();
        // The wait gives up holdLock, so BeginFlush can get in to clear the flag. One condition
        // variable serves both directions: this thread announces that it is waiting, and the flush
        // announces the release.
        holdChanged.wait(guard, [this] { return !holding; });
        heldWaiting = false;
    }
    return result;
}

// Copies the bytes and the type because the buffer may be refilled once the sample is released.
// The address is kept as well, so a test can tell whether a sample arrived in the buffer it was
// written to.
void TestSinkPin::Record(IMediaSample* sample) {
    ReceivedSample seen{};
    seen.props = SampleProps();
    // The pointer would dangle after ReleaseSampleType, so the type is kept as a separate copy.
    seen.props.pMediaType = nullptr;
    if (SampleProps().pMediaType != nullptr) seen.type = CopyType(*SampleProps().pMediaType);
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    seen.buffer = buffer;
    const LONG length = sample->GetActualDataLength();
    if (buffer != nullptr && length > 0) seen.data.assign(buffer, buffer + length);
    ComPtr<IMediaSample2> sample2;
    seen.hasSample2 = SUCCEEDED(sample->QueryInterface(IID_IMediaSample2, sample2.PutVoid()));
    seen.mediaTimeResult = sample->GetMediaTime(&seen.mediaStart, &seen.mediaStop);
    std::lock_guard<std::mutex> guard(recordLock);
    samples.push_back(std::move(seen));
}

HRESULT TestSinkPin::EndOfStream() {
    // An end of stream that arrives while streaming is not allowed is answered with the base's
    // code and not counted.
    const HRESULT allowed = StreamingAllowed();
    if (allowed != S_OK) return allowed;
    ++endOfStreams;
    return S_OK;
}

HRESULT TestSinkPin::BeginFlush() {
    ++flushes;
    // Comes before the hold is lifted, so the freed streaming thread meets a flushing pin if it
    // delivers again.
    BeginFlushing();
    {
        std::lock_guard<std::mutex> guard(holdLock);
        // Changed under holdLock, so a delivery between testing the flag and going to sleep cannot
        // miss the change. The hold stays off until HoldDeliveries is called again.
        holding = false;
    }
    holdChanged.notify_all();
    return S_OK;
}

HRESULT TestSinkPin::EndFlush() { return EndFlushing(); }

HRESULT TestSinkPin::SendQuality(const Quality& quality) {
    if (peer == nullptr) return VFW_E_NOT_CONNECTED;
    ComPtr<IQualityControl> upstream;
    RETURN_IF_FAILED(peer->QueryInterface(IID_IQualityControl, upstream.PutVoid()));
    return upstream->Notify(ownerFilter->FilterInterface(), quality);
}

void TestSinkPin::HoldDeliveries() {
    std::lock_guard<std::mutex> guard(holdLock);
    holding = true;
}

bool TestSinkPin::WaitForHeldDelivery() {
    std::unique_lock<std::mutex> guard(holdLock);
    // Returns at once if a delivery is already blocked; otherwise the result is the flag's value
    // when the ten seconds run out.
    return holdChanged.wait_for(guard, std::chrono::seconds(10), [this] { return heldWaiting; });
}

std::vector<ReceivedSample> TestSinkPin::TakeSamples() {
    std::lock_guard<std::mutex> guard(recordLock);
    std::vector<ReceivedSample> taken;
    // The swap empties the record, so each call returns just the samples that arrived since the
    // previous one.
    taken.swap(samples);
    return taken;
}
