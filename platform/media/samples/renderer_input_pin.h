// The input pin of a renderer: its id is "In", and it proposes no media type of its own (it
// takes what the upstream pin offers). The renderer's pins add the types they take and what
// they do with each sample.
#pragma once

#include "framework/input_pin_base.h"

class RendererInputPin : public InputPinBase {
public:
    // As for InputPinBase.
    RendererInputPin(FilterBase* renderer, CriticalSection* lock, LPCWSTR name);

    // *types receives an empty enumerator with one reference owned by the caller.
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT QueryId(LPWSTR* id) override;
};
