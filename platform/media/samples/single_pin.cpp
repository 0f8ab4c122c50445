/*
 * Answers the lookup by asking the pin for its id and comparing the two with case.
 */
#include "platform/media/samples/single_pin.h"

#include "platform/com/task_memory.h"
#include "platform/com/wide_string.h"
#include "platform/dshow/errors.h"

HRESULT FindSinglePin(IPin* pin, LPCWSTR id, IPin** found) {
    if (id == nullptr || found == nullptr) return E_POINTER;
    *found = nullptr;
    LPWSTR own = nullptr;
    if (FAILED(pin->QueryId(&own))) return VFW_E_NOT_FOUND;
    const bool same = lstrcmpW(own, id) == 0;
    // QueryId leaves its string to the caller, so it is freed before either outcome returns.
    CoTaskMemFree(own);
    if (!same) return VFW_E_NOT_FOUND;
    *found = pin;
    pin->AddRef();
    return S_OK;
}
