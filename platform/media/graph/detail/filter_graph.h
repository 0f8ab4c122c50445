// The filter graph manager (CLSID_FilterGraph).
//
// It holds the filters added to it, connects their pins and renders files: RenderFile adds
// the media source and renders each of its outputs, trying the unconnected inputs of the
// filters already in the graph first (that is how a graph holding the amplifier gets
// source -> amplifier -> audio renderer) and then the renderers; an attempt that fails is
// undone completely. A reconnection that a filter asks for while a connection is in
// progress runs after that connection returns, never inside it. The graph always answers
// IMediaControl, IMediaEventEx and IMediaEventSink, IMediaPosition, IBasicAudio, IBasicVideo
// and IVideoWindow; the last four fail while no renderer backs them. Releasing the last
// reference stops a running graph (which joins the streaming threads and closes the audio
// device) and then destroys the filters.
//
// Graph building and state changes run on one thread, the application's; filters raise
// events and ask for reconnections through the graph's interfaces on theirs.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/graph.h"
#include "platform/media/graph/detail/graph_builder.h"
#include "platform/media/graph/detail/graph_control.h"
#include "platform/media/graph/detail/graph_events.h"
#include "platform/media/graph/detail/graph_position.h"
#include "platform/media/graph/detail/graph_renderer_controls.h"

class MediaTypeRecord;

class FilterGraph final : public IFilterGraph2 {
public:
    // The class creator: no aggregation. On success *object holds one reference.
    static HRESULT Create(IUnknown* outer, REFIID iid, void** object);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // The graph takes a reference and gives the filter a unique name: a name in use (or
    // none) gets a number, and the result is VFW_S_DUPLICATE_NAME for a taken name.
    // E_INVALIDARG for a filter already in the graph.
    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
    // Disconnects the filter's pins and releases it; VFW_E_NOT_FOUND when not in the graph.
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    // A snapshot of the filters in the order they were added.
    HRESULT EnumFilters(IEnumFilters** filters) override;
    HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) override;
    HRESULT Reconnect(IPin* pin) override;
    HRESULT ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) override;
    HRESULT Render(IPin* output) override;
    HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;

    // For the graph's parts, graph thread.
    std::vector<ComPtr<IBaseFilter>> Filters() const;
    // Every filter after all filters its outputs feed: renderers first.
    std::vector<ComPtr<IBaseFilter>> FiltersDownstreamFirst() const;
    std::vector<ComPtr<IBaseFilter>> Renderers() const;
    // The filter at `index` in the order they were added, null past the last; the graph
    // keeps the reference.
    IBaseFilter* FilterAt(size_t index) const { return index < members.size() ? members[index].filter.Get() : nullptr; }
    GraphEvents& Events() { return events; }
    GraphControl& Control() { return control; }

    // Connects output to input (with the type, or by negotiation without one) as one
    // connection in progress: reconnections asked for meanwhile run when it returns.
    HRESULT ConnectPins(IPin* output, IPin* input, const AM_MEDIA_TYPE* type);

private:
    struct Member {
        ComPtr<IBaseFilter> filter;
        std::u16string name;
    };
    struct PendingReconnect;

    FilterGraph();
    ~FilterGraph();
    std::u16string UniqueName(LPCWSTR wanted) const;
    bool NameTaken(const std::u16string& name) const;
    HRESULT ReconnectNow(IPin* pin, const AM_MEDIA_TYPE* type);
    void RunPendingReconnects();

    std::atomic<ULONG> refCount{1};
    std::vector<Member> members;
    int connectDepth = 0;
    std::vector<std::unique_ptr<PendingReconnect>> pendingReconnects;
    GraphEvents events;
    GraphControl control;
    GraphPosition position;
    GraphBasicAudio basicAudio;
    GraphBasicVideo basicVideo;
    GraphVideoWindow videoWindow;
    GraphBuilder builder;
};
