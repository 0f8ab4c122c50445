// The rendering half of the graph manager: connects an output pin, through filters already
// in the graph where they fit, to a renderer, and builds the graph for a file. Every attempt
// that fails is undone: its connections are broken again and the filters it added removed,
// so a failure leaves no half-built connection behind. Graph thread.
#pragma once

#include <utility>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/pin.h"

class FilterGraph;

class GraphBuilder {
public:
    explicit GraphBuilder(FilterGraph& graph) : graph(graph) {}

    HRESULT Render(IPin* output);
    // S_OK when every stream of the file was rendered, VFW_S_PARTIAL_RENDER when some were
    // (the others stay unconnected), otherwise the failure with the source removed again.
    HRESULT RenderFile(LPCWSTR file);

private:
    // What one attempt did, so that it can be undone.
    struct Attempt {
        std::vector<std::pair<ComPtr<IPin>, ComPtr<IPin>>> connections;
        std::vector<ComPtr<IBaseFilter>> addedFilters;
        void Merge(Attempt& other);
    };

    HRESULT RenderOutput(IPin* output, Attempt* attempt, int depth);
    HRESULT TryInput(IPin* output, IPin* input, IBaseFilter* filter, Attempt* attempt, int depth);
    // One connection with `type` (null: negotiated); *connected tells whether the pins met.
    HRESULT TryInputWith(IPin* output, IPin* input, IBaseFilter* filter, const AM_MEDIA_TYPE* type, Attempt* attempt,
                         int depth, bool* connected);
    HRESULT RenderOutputsOf(IBaseFilter* filter, Attempt* attempt, int depth);
    void Undo(Attempt* attempt);

    FilterGraph& graph;
};
