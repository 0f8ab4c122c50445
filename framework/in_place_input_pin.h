// The input pin of an InPlaceTransformFilter ("Input", id "In"). It accepts what the filter
// and the downstream pin accept, offers the downstream pin's types, hands the downstream
// allocator upstream and passes the upstream's choice of allocator downstream, so that
// normally both pins share one allocator. A read-only upstream allocator, when the filter
// modifies data, makes the output pin use an allocator of its own: samples are then copied.
#pragma once

#include "framework/transform_input_pin_base.h"

class InPlaceTransformFilter;

class InPlaceInputPin : public TransformInputPinBase {
public:
    // The filter outlives the pin.
    InPlaceInputPin(InPlaceTransformFilter* filter, LPCWSTR name);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT FinishConnect(IPin* peer) override;
    // The downstream pin's types; VFW_E_NOT_CONNECTED while the output is unconnected.
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;

    // The downstream pin's allocator once the output is connected, else one of this pin's
    // own. *allocator receives a reference owned by the caller.
    HRESULT GetAllocator(IMemAllocator** allocator) override;
    // The pin and, when the output gets an allocator of its own, the output pin keep their
    // own references.
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;

private:
    // Gives the output pin an allocator separate from the read-only `notified` one.
    HRESULT SeparateOutputAllocator(IMemAllocator* notified);

    InPlaceTransformFilter* const inPlaceFilter;
};
