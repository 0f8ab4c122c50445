/*
 * Runs samples through ModifySample and passes them downstream, in place when both pins share an
 * allocator and on a copy otherwise. ProcessReceived picks the path, CloneSample builds the copy,
 * and DeliverModified handles the result for both. The pins are created on the first PinAt call,
 * and the other methods use them without a null test, so PinAt must have succeeded before.
 * FinishConnect asks for reconnections until types and allocators have been negotiated with both
 * sides present. The sampleSkipped flag carries a skip over to the next copied sample.
 */
#include "framework/in_place_transform_filter.h"

#include <cstring>
#include <new>

#include "framework/in_place_input_pin.h"
#include "framework/in_place_output_pin.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"

InPlaceTransformFilter::InPlaceTransformFilter(IUnknown* outer, REFCLSID classId, bool modifiesData)
    : TransformFilterBase(outer, classId), modifiesData(modifiesData) {}

PinBase* InPlaceTransformFilter::PinAt(int index) {
    if (inputPin == nullptr) inputPin = new (std::nothrow) InPlaceInputPin(this, u"Input");
    if (inputPin != nullptr && outputPin == nullptr) {
        outputPin = new (std::nothrow) InPlaceOutputPin(this, u"Output");
        // Both pins or none.
        if (outputPin == nullptr) {
            delete inputPin;
            inputPin = nullptr;
        }
    }
    // Index 0 is the input and 1 the output; another index gives null, as does a failed creation.
    if (index == 0) return inputPin;
    if (index == 1) return outputPin;
    return nullptr;
}

// The cast relies on PinAt having filled the base class's pointer with this pin class. Before that
// the result is null.
InPlaceInputPin* InPlaceTransformFilter::InPlaceInput() const { return static_cast<InPlaceInputPin*>(inputPin); }

InPlaceOutputPin* InPlaceTransformFilter::InPlaceOutput() const { return static_cast<InPlaceOutputPin*>(outputPin); }

bool InPlaceTransformFilter::AllocatorsDiffer() const { return inputPin->Allocator() != outputPin->Allocator(); }

// There is no pair of types to check: each pin vets a type against VetInputType and the pin on the
// other side.
HRESULT InPlaceTransformFilter::VetTransform(const AM_MEDIA_TYPE*, const AM_MEDIA_TYPE*) { return S_OK; }

// The output pin lists the upstream pin's types in its own EnumMediaTypes, so no proposal comes
// from the filter.
HRESULT InPlaceTransformFilter::ProposeMediaType(int, AM_MEDIA_TYPE*) { return E_UNEXPECTED; }

HRESULT InPlaceTransformFilter::SizeBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) {
    // With no input connected there is nothing to match, so one buffer of one byte is requested.
    // The reconnection of the input later brings the real sizes.
    ALLOCATOR_PROPERTIES requested = {1, 1, 0, 0};
    if (inputPin->IsConnected()) {
        IMemAllocator* const inputAllocator = inputPin->Allocator();
        // An upstream pin that connected without ever notifying an allocator.
        if (inputAllocator == nullptr) return VFW_E_NO_ALLOCATOR;
        RETURN_IF_FAILED(inputAllocator->GetProperties(&requested));
    }
    // An input allocator that has not been configured may report zero, and a request for zero
    // buffers or bytes is raised to 1. The check below compares with the reported figures, so 0
    // reported and 1 granted passes.
    properties->cBuffers = requested.cBuffers > 0 ? requested.cBuffers : 1;
    properties->cbBuffer = requested.cbBuffer > 0 ? requested.cbBuffer : 1;
    properties->cbAlign = requested.cbAlign;
    ALLOCATOR_PROPERTIES actual{};
    RETURN_IF_FAILED(allocator->SetProperties(properties, &actual));
    if (requested.cBuffers > actual.cBuffers || requested.cbBuffer > actual.cbBuffer ||
        requested.cbAlign > actual.cbAlign) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT InPlaceTransformFilter::FinishConnect(PIN_DIRECTION direction, IPin*) {
    if (OwnerGraph() == nullptr) return VFW_E_NOT_IN_GRAPH;
    if (direction == PINDIR_OUTPUT) {
        // Even with an unchanged type: the upstream pin then negotiates its allocator again
        // with the output connected.
        if (inputPin->IsConnected()) return RequestReconnect(inputPin, &outputPin->MediaType());
        return S_OK;
    }
    // The chain of reconnections ends here: once both sides carry the same type, nothing more is
    // asked for. A differing type sends the output back to the graph with the input's type.
    if (outputPin->IsConnected() && !SameType(inputPin->MediaType(), outputPin->MediaType())) {
        return RequestReconnect(outputPin, &inputPin->MediaType());
    }
    return S_OK;
}

HRESULT InPlaceTransformFilter::ProcessReceived(IMediaSample* sample) {
    // Samples of another stream are not media data, so they go on unmodified and uncopied.
    if (inputPin->SampleProps().dwStreamId != AM_STREAM_MEDIA) return outputPin->PassSample(sample);
    if (!AllocatorsDiffer()) return DeliverModified(sample);
    IMediaSample* const copy = CloneSample(sample);
    if (copy == nullptr) return E_UNEXPECTED;
    const HRESULT result = DeliverModified(copy);
    // A downstream filter that keeps the copy has added its own reference.
    copy->Release();
    return result;
}

HRESULT InPlaceTransformFilter::DeliverModified(IMediaSample* sample) {
    const HRESULT result = ModifySample(sample);
    if (result == S_OK) return outputPin->PassSample(sample);
    // Failures go back upstream, and so does a success code other than S_OK and S_FALSE; in
    // neither case is the sample delivered.
    if (result != S_FALSE) return result;
    sampleSkipped = true;
    // The graph hears of the quality change once; later skips stay silent while the flag is set.
    if (!qualityChanged.load()) {
        RaiseGraphEvent(EC_QUALITY_CHANGE, 0, 0);
        qualityChanged = true;
    }
    // A skipped sample is not an error for the upstream filter.
    return S_OK;
}

IMediaSample* InPlaceTransformFilter::CloneSample(IMediaSample* source) {
    REFERENCE_TIME times[2] = {0, 0};
    // Only S_OK counts as having times. With another result the allocator gets null pointers
    // instead of the zeros above.
    const bool timesValid = source->GetTime(&times[0], &times[1]) == S_OK;
    IMemAllocator* const allocator = outputPin->Allocator();
    if (allocator == nullptr) return nullptr;
    IMediaSample* copy = nullptr;
    // GetBuffer can wait for a free buffer. The skip flag tells the allocator that the previous
    // frame was not delivered.
    const HRESULT got = allocator->GetBuffer(&copy, timesValid ? &times[0] : nullptr, timesValid ? &times[1] : nullptr,
                                             sampleSkipped.load() ? AM_GBF_PREVFRAMESKIPPED : 0);
    if (FAILED(got) || copy == nullptr) return nullptr;
    if (FAILED(CopySampleFlags(source, copy, timesValid, times)) || FAILED(CopySampleData(source, copy))) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

HRESULT InPlaceTransformFilter::CopySampleFlags(IMediaSample* source, IMediaSample* copy, bool timesValid,
                                                REFERENCE_TIME* times) {
    IMediaSample2* copy2 = nullptr;
    if (SUCCEEDED(copy->QueryInterface(IID_IMediaSample2, reinterpret_cast<void**>(&copy2)))) {
        // Everything the input pin captured but the buffer fields.
        const HRESULT result = copy2->SetProperties(SAMPLE2_PROPERTIES_HEADER,
                                                    reinterpret_cast<const BYTE*>(&inputPin->SampleProps()));
        copy2->Release();
        RETURN_IF_FAILED(result);
    } else {
        if (timesValid) copy->SetTime(&times[0], &times[1]);
        if (source->IsSyncPoint() == S_OK) copy->SetSyncPoint(TRUE);
        // The sample before this one never went downstream, so the copy marks a break even if the
        // source does not.
        if (source->IsDiscontinuity() == S_OK || sampleSkipped.load()) copy->SetDiscontinuity(TRUE);
        if (source->IsPreroll() == S_OK) copy->SetPreroll(TRUE);
        AM_MEDIA_TYPE* type = nullptr;
        if (source->GetMediaType(&type) == S_OK) {
            copy->SetMediaType(type);
            // GetMediaType gives an allocated type that the caller must free; SetMediaType has
            // made the sample's own copy by then.
            DestroyTaskType(type);
        }
    }
    // Cleared once the copy carries its flags, so that a single skip marks only the next copy.
    sampleSkipped = false;
    LONGLONG mediaTimes[2] = {0, 0};
    // Media times are not part of the properties set above, so they are copied separately on both
    // paths.
    if (source->GetMediaTime(&mediaTimes[0], &mediaTimes[1]) == S_OK) copy->SetMediaTime(&mediaTimes[0], &mediaTimes[1]);
    return S_OK;
}

HRESULT InPlaceTransformFilter::CopySampleData(IMediaSample* source, IMediaSample* copy) {
    const LONG length = source->GetActualDataLength();
    // Never read past the source buffer or write past the copy's: a copy that cannot take
    // the whole valid data fails rather than delivering truncated data.
    if (length < 0 || length > source->GetSize() || length > copy->GetSize()) return VFW_E_BUFFER_OVERFLOW;
    RETURN_IF_FAILED(copy->SetActualDataLength(length));
    BYTE* from = nullptr;
    BYTE* to = nullptr;
    RETURN_IF_FAILED(source->GetPointer(&from));
    RETURN_IF_FAILED(copy->GetPointer(&to));
    // An empty sample is valid and needs no buffer pointers, so this test comes before the null
    // check.
    if (length == 0) return S_OK;
    if (from == nullptr || to == nullptr) return E_POINTER;
    std::memcpy(to, from, static_cast<size_t>(length));
    return S_OK;
}
