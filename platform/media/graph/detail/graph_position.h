// IMediaPosition of the graph: the duration and seeking go through the IMediaSeeking of the
// pin upstream of a renderer (for audio the amplifier's pass-through, which hands them to
// the source), once per request; the position comes from the graph's timeline. Every method
// fails while the graph has no renderer. Graph thread.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/dshow/seeking.h"

class FilterGraph;

class GraphPosition final : public IMediaPosition {
public:
    explicit GraphPosition(FilterGraph& graph) : graph(graph) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT get_Duration(REFTIME* duration) override;
    // The stream time, from 0 on; past the duration where the stream outlasts it.
    HRESULT get_CurrentPosition(REFTIME* position) override;
    // Clamped at 0 only; the source flushes, seeks and starts a new segment.
    HRESULT put_CurrentPosition(REFTIME position) override;

private:
    // The seeking interface of the first renderer's upstream pin that has one.
    ComPtr<IMediaSeeking> UpstreamSeeking();

    FilterGraph& graph;
};
