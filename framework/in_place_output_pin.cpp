/*
 * Negotiates types for the output side by asking the upstream pin through the filter's input pin,
 * the mirror image of the input pin's work. It also holds the output's allocator, which the input
 * pin sets through AdoptAllocator during its own negotiation.
 */
#include "framework/in_place_output_pin.h"

#include "framework/in_place_input_pin.h"
#include "framework/in_place_transform_filter.h"
#include "platform/dshow/errors.h"

InPlaceOutputPin::InPlaceOutputPin(InPlaceTransformFilter* filter, LPCWSTR name)
    : TransformOutputPinBase(filter, name), inPlaceFilter(filter) {}

HRESULT InPlaceOutputPin::VetMediaType(const AM_MEDIA_TYPE* type) {
    // Two pins without any allocator compare as equal, so this branch needs a real difference as
    // well as a paused or running filter.
    if (inPlaceFilter->AllocatorsDiffer() && inPlaceFilter->CurrentState() != State_Stopped) {
        // While samples are copied the output type stays until the filter is stopped.
        return SameType(*type, mediaType) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    const HRESULT result = inPlaceFilter->VetInputType(type);
    if (result != S_OK) return result;
    InPlaceInputPin* const input = inPlaceFilter->InPlaceInput();
    if (input->IsConnected()) return input->Peer()->QueryAccept(type);
    return S_OK;
}

HRESULT InPlaceOutputPin::FinishConnect(IPin* connected) {
    RETURN_IF_FAILED(OutputPinBase::FinishConnect(connected));
    return inPlaceFilter->FinishConnect(PINDIR_OUTPUT, connected);
}

HRESULT InPlaceOutputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    InPlaceInputPin* const input = inPlaceFilter->InPlaceInput();
    if (!input->IsConnected()) return VFW_E_NOT_CONNECTED;
    return input->Peer()->EnumMediaTypes(types);
}

void InPlaceOutputPin::AdoptAllocator(IMemAllocator* adopted) {
    // Adopting the allocator already held is harmless, because the new reference is taken before
    // the old one is dropped.
    adopted->AddRef();
    if (allocator != nullptr) allocator->Release();
    allocator = adopted;
}
