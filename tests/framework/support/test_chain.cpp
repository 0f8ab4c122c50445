/*
 * Builds a source, a filter and a sink, joins them to one graph and connects their pins through
 * that graph, so that reconnection requests made meanwhile are handled there.
 */
#include "tests/framework/support/test_chain.h"

Chain::Chain(const SourceOptions& sourceOptions, const SinkOptions& sinkOptions, bool modifiesData)
    : graph(TestGraph::Create()),
      source(ComPtr<TestSource>::Adopt(TestSource::Create(sourceOptions))),
      filter(ComPtr<TestInPlaceFilter>::Adopt(TestInPlaceFilter::Create(modifiesData))),
      sink(ComPtr<TestSink>::Adopt(TestSink::Create(sinkOptions))) {
    // Added upstream first: the graph pauses, runs and stops in reverse order, so the sink goes
    // first.
    graph->AddFilter(source.Get(), u"Source");
    graph->AddFilter(filter.Get(), u"Filter");
    graph->AddFilter(sink.Get(), u"Sink");
}

Chain::~Chain() = default;

HRESULT Chain::ConnectInput(const AM_MEDIA_TYPE* type) {
    return graph->ConnectDirect(source->Output(), filter->Input(), type);
}

HRESULT Chain::ConnectOutput(const AM_MEDIA_TYPE* type) {
    return graph->ConnectDirect(filter->Output(), sink->Input(), type);
}

HRESULT Chain::ConnectBoth() {
    RETURN_IF_FAILED(ConnectInput());
    return ConnectOutput();
}
