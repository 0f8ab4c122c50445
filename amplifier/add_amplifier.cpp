#include "amplifier/add_amplifier.h"

#include "amplifier/amplifier_filter.h"

HRESULT AddAmplifier(IGraphBuilder* graph, IBaseFilter** amplifier) {
    if (graph == nullptr || amplifier == nullptr) return E_POINTER;
    *amplifier = nullptr;
    HRESULT created = S_OK;
    IUnknown* object = CreateAmplifier(nullptr, &created);
    if (object == nullptr) return E_OUTOFMEMORY;
    if (FAILED(object->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(amplifier)))) {
        // The new object holds no reference yet: taking and dropping one frees it.
        object->AddRef();
        object->Release();
        return E_NOINTERFACE;
    }
    return graph->AddFilter(*amplifier, u"Amplifier");
}
