/*
 * Gives renderer input pins their fixed id and an empty type list; other behaviour comes from
 * InputPinBase.
 */
#include "platform/media/samples/renderer_input_pin.h"

#include "framework/task_string.h"
#include "platform/media/samples/media_type_enumerator.h"

RendererInputPin::RendererInputPin(FilterBase* renderer, CriticalSection* lock, LPCWSTR name)
    : InputPinBase(renderer, lock, name) {}

HRESULT RendererInputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types == nullptr) return E_POINTER;
    *types = MediaTypeEnumerator::Create({});
    // Having no types is still success: the enumerator simply yields nothing.
    return S_OK;
}

HRESULT RendererInputPin::QueryId(LPWSTR* id) { return DuplicateTaskString(u"In", id); }
