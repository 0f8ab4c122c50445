#include "platform/media/graph/detail/graph_position.h"

#include <algorithm>

#include "platform/media/graph/detail/filter_graph.h"
#include "platform/media/graph/detail/graph_pins.h"

HRESULT GraphPosition::QueryInterface(REFIID iid, void** object) { return graph.QueryInterface(iid, object); }
ULONG GraphPosition::AddRef() { return graph.AddRef(); }
ULONG GraphPosition::Release() { return graph.Release(); }

ComPtr<IMediaSeeking> GraphPosition::UpstreamSeeking() {
    for (size_t index = 0; IBaseFilter* filter = graph.FilterAt(index); ++index) {
        if (ComPtr<IMediaSeeking> seeking = RendererUpstreamSeeking(filter)) return seeking;
    }
    return {};
}

HRESULT GraphPosition::get_Duration(REFTIME* duration) {
    if (duration == nullptr) return E_POINTER;
    const ComPtr<IMediaSeeking> seeking = UpstreamSeeking();
    if (!seeking) return E_NOTIMPL;
    LONGLONG length = 0;
    RETURN_IF_FAILED(seeking->GetDuration(&length));
    *duration = static_cast<double>(length) / UNITS;
    return S_OK;
}

HRESULT GraphPosition::get_CurrentPosition(REFTIME* position) {
    if (position == nullptr) return E_POINTER;
    const ComPtr<IMediaSeeking> seeking = UpstreamSeeking();
    if (!seeking) return E_NOTIMPL;
    // Never held at the duration: many streams outlast what their container states.
    const REFERENCE_TIME now = graph.Control().Position();
    *position = static_cast<double>(std::max<REFERENCE_TIME>(now, 0)) / UNITS;
    return S_OK;
}

HRESULT GraphPosition::put_CurrentPosition(REFTIME position) {
    const ComPtr<IMediaSeeking> seeking = UpstreamSeeking();
    if (!seeking) return E_NOTIMPL;
    // Also catches NaN: a comparison with it is false. A target past the stated duration goes
    // to the source as it is, which ends the stream when nothing is there.
    LONGLONG target = position > 0.0 ? static_cast<LONGLONG>(std::min(position, 1.0e9) * UNITS) : 0;
    // Counting starts before the seek: a seek to the end may complete at once.
    graph.Events().ExpectCompletion(static_cast<int>(graph.Renderers().size()));
    RETURN_IF_FAILED(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning));
    return graph.Control().Rebase(target);
}
