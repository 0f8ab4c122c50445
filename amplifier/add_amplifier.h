// The amplifier put into a graph, as the player, lumora-render and the fuzz target all do it.
#pragma once

#include "platform/dshow/graph.h"

// Makes a new amplifier (CreateAmplifier, with no outer object), takes its IBaseFilter
// through its own lookup and adds it to `graph` under the name "Amplifier". *amplifier
// receives the filter with a reference owned by the caller, also when the graph refused it
// (the result is then the graph's failure); it stays null when no amplifier could be made
// (E_OUTOFMEMORY). Graph-building thread.
HRESULT AddAmplifier(IGraphBuilder* graph, IBaseFilter** amplifier);
