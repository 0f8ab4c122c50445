// Small queries on filters and pins that the graph manager asks again and again. Graph
// thread.
#pragma once

#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/pin.h"
#include "platform/dshow/seeking.h"

// The filter's pins of one direction, in the filter's order.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter, PIN_DIRECTION direction);

// The pin connected to `pin`, or empty.
ComPtr<IPin> PeerOf(IPin* pin);

// The filter a pin belongs to.
ComPtr<IBaseFilter> FilterOf(IPin* pin);

// A renderer ends a path: it has a connected input and no connected output.
bool IsRenderer(IBaseFilter* filter);

// For a renderer, the seeking interface of the pin upstream of its first input whose peer
// has one; otherwise empty. One walk over the filter's pins that keeps no list of them, for
// the position the players ask many times a second.
ComPtr<IMediaSeeking> RendererUpstreamSeeking(IBaseFilter* filter);
