/*
 * Negotiates types and allocators for the input side by relaying between the upstream pin and the
 * pin connected to the filter's output. While the output is unconnected it falls back on
 * InputPinBase or reports that it cannot answer yet. Once the output is connected, GetAllocator
 * and NotifyAllocator also set the output pin's allocator, and whether the two pins then hold the
 * same one decides between in-place work and copying. Both methods hold pinLock while calling the
 * base versions, which take it again, so the lock must be re-entrant.
 */
#include "framework/in_place_input_pin.h"

#include "framework/in_place_output_pin.h"
#include "framework/in_place_transform_filter.h"
#include "platform/dshow/errors.h"

InPlaceInputPin::InPlaceInputPin(InPlaceTransformFilter* filter, LPCWSTR name)
    : TransformInputPinBase(filter, name), inPlaceFilter(filter) {}

HRESULT InPlaceInputPin::VetMediaType(const AM_MEDIA_TYPE* type) {
    const HRESULT result = inPlaceFilter->VetInputType(type);
    if (result != S_OK) return result;
    InPlaceOutputPin* const output = inPlaceFilter->InPlaceOutput();
    // The sample type is the same on both sides, so the downstream pin has to accept it too; its
    // answer is returned as it is.
    if (output->IsConnected()) return output->Peer()->QueryAccept(type);
    return S_OK;
}

HRESULT InPlaceInputPin::FinishConnect(IPin* connected) {
    // The base part comes first: the filter's step may ask the graph for a reconnection, which
    // makes sense only for a connection that stands.
    RETURN_IF_FAILED(PinBase::FinishConnect(connected));
    return inPlaceFilter->FinishConnect(PINDIR_INPUT, connected);
}

HRESULT InPlaceInputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    InPlaceOutputPin* const output = inPlaceFilter->InPlaceOutput();
    if (!output->IsConnected()) return VFW_E_NOT_CONNECTED;
    return output->Peer()->EnumMediaTypes(types);
}

HRESULT InPlaceInputPin::GetAllocator(IMemAllocator** result) {
    if (result == nullptr) return E_POINTER;
    CriticalSectionLock lock(*pinLock);
    InPlaceOutputPin* const output = inPlaceFilter->InPlaceOutput();
    if (!output->IsConnected()) {
        // Serves only until the output is connected and this input reconnected.
        return InputPinBase::GetAllocator(result);
    }
    RETURN_IF_FAILED(output->PeerInput()->GetAllocator(result));
    // The output takes a reference of its own here; the one from GetAllocator goes to the caller.
    output->AdoptAllocator(*result);
    return S_OK;
}

HRESULT InPlaceInputPin::NotifyAllocator(IMemAllocator* notified, BOOL readOnly) {
    if (notified == nullptr) return E_POINTER;
    CriticalSectionLock lock(*pinLock);
    InPlaceOutputPin* const output = inPlaceFilter->InPlaceOutput();
    if (!output->IsConnected()) return InputPinBase::NotifyAllocator(notified, readOnly);
    HRESULT result = S_OK;
    if (readOnly && inPlaceFilter->ModifiesData()) {
        // The filter would write into read-only buffers.
        result = SeparateOutputAllocator(notified);
    } else {
        result = output->PeerInput()->NotifyAllocator(notified, readOnly);
        // The output adopts the allocator only after the downstream pin has accepted it, so a
        // refusal leaves both pins with what they had.
        if (SUCCEEDED(result)) output->AdoptAllocator(notified);
    }
    if (FAILED(result)) return result;
    // Reference first, release second: the same allocator may be notified twice and must survive
    // the swap.
    notified->AddRef();
    if (allocator != nullptr) allocator->Release();
    allocator = notified;
    return result;
}

HRESULT InPlaceInputPin::SeparateOutputAllocator(IMemAllocator* notified) {
    InPlaceOutputPin* const output = inPlaceFilter->InPlaceOutput();
    // An allocator adopted earlier, for instance in GetAllocator, is used again; otherwise the
    // downstream pin is asked for one, and if it has none a new memory allocator is made.
    if (output->Allocator() == nullptr) {
        IMemAllocator* obtained = nullptr;
        HRESULT got = output->PeerInput()->GetAllocator(&obtained);
        if (FAILED(got)) got = NewMemoryAllocator(&obtained);
        RETURN_IF_FAILED(got);
        output->AdoptAllocator(obtained);
        obtained->Release();
    }
    IMemAllocator* const own = output->Allocator();
    // The output must not write into the read-only buffers, so sharing is refused. This happens
    // when the upstream pin took the downstream allocator from GetAllocator and then notifies it
    // as read-only.
    if (notified == own) return E_FAIL;
    ALLOCATOR_PROPERTIES wanted{};
    RETURN_IF_FAILED(notified->GetProperties(&wanted));
    ALLOCATOR_PROPERTIES actual{};
    RETURN_IF_FAILED(own->SetProperties(&wanted, &actual));
    // Each copy must fit its buffer. If 4 buffers of 1000 bytes are wanted and the allocator
    // settles on 3 of 1000, then 4 > 3 and the call fails.
    if (wanted.cBuffers > actual.cBuffers || wanted.cbBuffer > actual.cbBuffer || wanted.cbAlign > actual.cbAlign) {
        return E_FAIL;
    }
    // From now on every sample is copied into the output's buffers.
    return output->PeerInput()->NotifyAllocator(own, FALSE);
}

HRESULT InPlaceInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) {
    InPlaceOutputPin* const output = inPlaceFilter->InPlaceOutput();
    if (!output->IsConnected()) return E_NOTIMPL;
    return output->PeerInput()->GetAllocatorRequirements(properties);
}
