// Small queries on filters and pins that the graph manager asks again and again. Graph
// thread.
#pragma once

#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/pin.h"

// The filter's pins of one direction, in the filter's order.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter, PIN_DIRECTION direction);

// The pin connected to `pin`, or empty.
ComPtr<IPin> PeerOf(IPin* pin);

// The filter a pin belongs to.
ComPtr<IBaseFilter> FilterOf(IPin* pin);

// A renderer ends a path: it has a connected input and no connected output.
bool IsRenderer(IBaseFilter* filter);
