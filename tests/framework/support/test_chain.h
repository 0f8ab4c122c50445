// Source → in-place filter → sink in one test graph, the graph's usual build order:
// the input connects first, then the output (which has the graph reconnect the input).
#pragma once

#include "platform/com/com_ptr.h"
#include "tests/framework/support/test_graph.h"
#include "tests/framework/support/test_in_place_filter.h"
#include "tests/framework/support/test_sink.h"
#include "tests/framework/support/test_source.h"

struct Chain {
    Chain(const SourceOptions& sourceOptions, const SinkOptions& sinkOptions, bool modifiesData = true);
    ~Chain();

    HRESULT ConnectInput(const AM_MEDIA_TYPE* type = nullptr);
    HRESULT ConnectOutput(const AM_MEDIA_TYPE* type = nullptr);
    // Both, in order; the first failure is returned.
    HRESULT ConnectBoth();

    // Declared first so that it goes last: its teardown stops and disconnects everything.
    ComPtr<TestGraph> graph;
    ComPtr<TestSource> source;
    ComPtr<TestInPlaceFilter> filter;
    ComPtr<TestSink> sink;
};
