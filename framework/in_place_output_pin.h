// The output pin of an InPlaceTransformFilter ("Output", id "Out"). It carries a type the
// filter accepts on its input and the upstream pin accepts, offers the upstream pin's
// types, and keeps the type while samples are copied and the filter is not stopped.
#pragma once

#include "framework/transform_output_pin_base.h"

class InPlaceTransformFilter;

class InPlaceOutputPin : public TransformOutputPinBase {
public:
    // The filter outlives the pin.
    InPlaceOutputPin(InPlaceTransformFilter* filter, LPCWSTR name);

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override;
    HRESULT FinishConnect(IPin* peer) override;
    // The upstream pin's types; VFW_E_NOT_CONNECTED while the input is unconnected.
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;

    // Makes `allocator` the output's, with a reference of the pin's own.
    void AdoptAllocator(IMemAllocator* allocator);

private:
    InPlaceTransformFilter* const inPlaceFilter;
};
