// FindPin of a filter that has one pin.
#pragma once

#include "platform/dshow/pin.h"

// *found receives `pin`, with a reference owned by the caller, when `id` is the pin's own id
// (its QueryId); otherwise null and VFW_E_NOT_FOUND. The filter keeps its own reference.
HRESULT FindSinglePin(IPin* pin, LPCWSTR id, IPin** found);
