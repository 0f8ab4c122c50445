// The graph's IBasicAudio, IBasicVideo and IVideoWindow: the graph always answers them and
// hands each call to the first filter in the graph that implements the interface (the audio
// renderer, the video renderer). Without such a filter every method fails with E_NOTIMPL
// and writes nothing. Graph thread.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/dshow/control.h"

class FilterGraph;

class GraphBasicAudio final : public IBasicAudio {
public:
    explicit GraphBasicAudio(FilterGraph& graph) : graph(graph) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT put_Volume(LONG volume) override;
    HRESULT get_Volume(LONG* volume) override;

private:
    FilterGraph& graph;
};

class GraphBasicVideo final : public IBasicVideo {
public:
    explicit GraphBasicVideo(FilterGraph& graph) : graph(graph) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT get_AvgTimePerFrame(REFTIME* seconds) override;
    HRESULT get_VideoWidth(LONG* width) override;
    HRESULT get_VideoHeight(LONG* height) override;

private:
    FilterGraph& graph;
};

class GraphVideoWindow final : public IVideoWindow {
public:
    explicit GraphVideoWindow(FilterGraph& graph) : graph(graph) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT put_WindowStyle(LONG style) override;
    HRESULT put_AutoShow(LONG autoShow) override;
    HRESULT put_Visible(LONG visible) override;
    HRESULT get_Visible(LONG* visible) override;
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT put_MessageDrain(OAHWND drain) override;
    HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
    HRESULT get_FullScreenMode(LONG* mode) override;
    HRESULT put_FullScreenMode(LONG mode) override;

private:
    FilterGraph& graph;
};
