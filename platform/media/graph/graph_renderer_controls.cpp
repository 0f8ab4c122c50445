/*
 * Answers the graph's audio, video and window controls by searching the graph's filters afresh on
 * every call. Since no target is remembered between calls, a filter added or removed in between
 * counts from the next call on. The three classes differ only in the interface they ask for: their
 * control methods go through Forward, which finds the filter and runs the call on it, while their
 * IUnknown methods go straight to the graph.
 */
#include "platform/media/graph/detail/graph_renderer_controls.h"

#include "platform/media/graph/detail/filter_graph.h"

namespace {

// Follows the order of graph.Filters(), so when two filters implement the interface the later one
// gets no calls.
template <class Interface>
ComPtr<Interface> FirstFilterWith(FilterGraph& graph, REFIID iid) {
    for (const ComPtr<IBaseFilter>& filter : graph.Filters()) {
        ComPtr<Interface> found;
        if (SUCCEEDED(filter.As(iid, &found))) return found;
    }
    return {};
}

// Calls the method on the filter that implements the interface, or fails without one.
template <class Interface, class Call>
HRESULT Forward(FilterGraph& graph, REFIID iid, Call call) {
    // Holds a reference on the filter until the call has returned.
    const ComPtr<Interface> target = FirstFilterWith<Interface>(graph, iid);
    return target ? call(target.Get()) : E_NOTIMPL;
}

}  // namespace

// Identity and lifetime are the graph's: a query here can reach every interface the graph answers,
// and a reference taken here counts on the graph, which this object holds only by plain reference.
HRESULT GraphBasicAudio::QueryInterface(REFIID iid, void** object) { return graph.QueryInterface(iid, object); }
ULONG GraphBasicAudio::AddRef() { return graph.AddRef(); }
ULONG GraphBasicAudio::Release() { return graph.Release(); }

HRESULT GraphBasicAudio::put_Volume(LONG volume) {
    // Capturing by reference works because Forward runs the lambda before it returns. The filter's
    // own result comes back unchanged.
    return Forward<IBasicAudio>(graph, IID_IBasicAudio, [&](IBasicAudio* audio) { return audio->put_Volume(volume); });
}

HRESULT GraphBasicAudio::get_Volume(LONG* volume) {
    return Forward<IBasicAudio>(graph, IID_IBasicAudio, [&](IBasicAudio* audio) { return audio->get_Volume(volume); });
}

HRESULT GraphBasicVideo::QueryInterface(REFIID iid, void** object) { return graph.QueryInterface(iid, object); }
ULONG GraphBasicVideo::AddRef() { return graph.AddRef(); }
ULONG GraphBasicVideo::Release() { return graph.Release(); }

HRESULT GraphBasicVideo::get_VideoWidth(LONG* width) {
    return Forward<IBasicVideo>(graph, IID_IBasicVideo, [&](IBasicVideo* video) { return video->get_VideoWidth(width); });
}

HRESULT GraphBasicVideo::get_AvgTimePerFrame(REFTIME* seconds) {
    return Forward<IBasicVideo>(graph, IID_IBasicVideo, [&](IBasicVideo* video) { return video->get_AvgTimePerFrame(seconds); });
}

HRESULT GraphBasicVideo::get_VideoHeight(LONG* height) {
    return Forward<IBasicVideo>(graph, IID_IBasicVideo, [&](IBasicVideo* video) { return video->get_VideoHeight(height); });
}

HRESULT GraphVideoWindow::QueryInterface(REFIID iid, void** object) { return graph.QueryInterface(iid, object); }
ULONG GraphVideoWindow::AddRef() { return graph.AddRef(); }
ULONG GraphVideoWindow::Release() { return graph.Release(); }

// An expression that needs the enclosing method's `graph` and parameters: put_Visible(visible)
// becomes window->put_Visible(visible) inside the lambda.
#define LUMORA_FORWARD_WINDOW(call) \
    Forward<IVideoWindow>(graph, IID_IVideoWindow, [&](IVideoWindow* window) { return window->call; })

HRESULT GraphVideoWindow::put_WindowStyle(LONG style) { return LUMORA_FORWARD_WINDOW(put_WindowStyle(style)); }
HRESULT GraphVideoWindow::put_AutoShow(LONG autoShow) { return LUMORA_FORWARD_WINDOW(put_AutoShow(autoShow)); }
HRESULT GraphVideoWindow::put_Visible(LONG visible) { return LUMORA_FORWARD_WINDOW(put_Visible(visible)); }
HRESULT GraphVideoWindow::get_Visible(LONG* visible) { return LUMORA_FORWARD_WINDOW(get_Visible(visible)); }
HRESULT GraphVideoWindow::put_Owner(OAHWND owner) { return LUMORA_FORWARD_WINDOW(put_Owner(owner)); }
HRESULT GraphVideoWindow::put_MessageDrain(OAHWND drain) { return LUMORA_FORWARD_WINDOW(put_MessageDrain(drain)); }
HRESULT GraphVideoWindow::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
    return LUMORA_FORWARD_WINDOW(SetWindowPosition(left, top, width, height));
}
HRESULT GraphVideoWindow::get_FullScreenMode(LONG* mode) { return LUMORA_FORWARD_WINDOW(get_FullScreenMode(mode)); }
HRESULT GraphVideoWindow::put_FullScreenMode(LONG mode) { return LUMORA_FORWARD_WINDOW(put_FullScreenMode(mode)); }

#undef LUMORA_FORWARD_WINDOW
