#include "platform/media/graph/detail/graph_builder.h"

#include "framework/media_type_record.h"
#include "platform/dshow/errors.h"
#include "platform/media/graph/detail/filter_graph.h"
#include "platform/media/graph/detail/graph_pins.h"
#include "platform/media/graph/detail/renderer_catalog.h"
#include "platform/media/source/media_source.h"

namespace {

// No real chain of filters is this long; a longer one would be a loop.
constexpr int kMaxChain = 8;

}  // namespace

void GraphBuilder::Attempt::Merge(Attempt& other) {
    connections.insert(connections.end(), other.connections.begin(), other.connections.end());
    addedFilters.insert(addedFilters.end(), other.addedFilters.begin(), other.addedFilters.end());
    other = Attempt{};
}

HRESULT GraphBuilder::Render(IPin* output) {
    Attempt attempt;
    const HRESULT result = RenderOutput(output, &attempt, 0);
    if (FAILED(result)) Undo(&attempt);
    return result;
}

HRESULT GraphBuilder::RenderFile(LPCWSTR file) {
    ComPtr<IBaseFilter> source;
    RETURN_IF_FAILED(CreateMediaSource(file, source.Put()));
    RETURN_IF_FAILED(graph.AddFilter(source.Get(), file));
    int rendered = 0;
    int failed = 0;
    HRESULT failure = VFW_E_CANNOT_RENDER;
    for (const ComPtr<IPin>& output : PinsOf(source.Get(), PINDIR_OUTPUT)) {
        const HRESULT result = Render(output.Get());
        if (SUCCEEDED(result)) {
            ++rendered;
        } else {
            ++failed;
            failure = result == VFW_E_NO_ACCEPTABLE_TYPES || result == VFW_E_TYPE_NOT_ACCEPTED ? VFW_E_CANNOT_RENDER : result;
        }
    }
    if (rendered == 0) {
        graph.RemoveFilter(source.Get());
        return failure;
    }
    return failed == 0 ? S_OK : VFW_S_PARTIAL_RENDER;
}

HRESULT GraphBuilder::RenderOutput(IPin* output, Attempt* attempt, int depth) {
    if (depth > kMaxChain) return VFW_E_CANNOT_RENDER;
    const ComPtr<IBaseFilter> owner = FilterOf(output);
    // Filters already in the graph come first: the amplifier lands in the audio path so.
    for (const ComPtr<IBaseFilter>& filter : graph.Filters()) {
        if (filter.Get() == owner.Get()) continue;
        for (const ComPtr<IPin>& input : PinsOf(filter.Get(), PINDIR_INPUT)) {
            if (PeerOf(input.Get())) continue;
            if (SUCCEEDED(TryInput(output, input.Get(), filter.Get(), attempt, depth))) return S_OK;
        }
    }
    for (const RendererEntry& entry : RendererCatalog()) {
        ComPtr<IBaseFilter> renderer;
        if (FAILED(entry.create(renderer.Put()))) continue;
        Attempt added;
        if (FAILED(graph.AddFilter(renderer.Get(), entry.name))) continue;
        added.addedFilters.push_back(renderer);
        for (const ComPtr<IPin>& input : PinsOf(renderer.Get(), PINDIR_INPUT)) {
            if (SUCCEEDED(TryInput(output, input.Get(), renderer.Get(), &added, depth))) {
                attempt->Merge(added);
                return S_OK;
            }
        }
        Undo(&added);
    }
    return VFW_E_CANNOT_RENDER;
}

// Connects the output to one input and renders what the input's filter puts out; undone
// completely when any of it fails. When the pins connect but what follows cannot be
// rendered with the type they agreed on, each type the output offers is tried in turn: a
// filter already in the graph (the amplifier) takes a many-channel stream that no renderer
// plays, and the output's later, downmixed types are what reach the renderer through it.
HRESULT GraphBuilder::TryInput(IPin* output, IPin* input, IBaseFilter* filter, Attempt* attempt, int depth) {
    bool connected = false;
    const HRESULT result = TryInputWith(output, input, filter, nullptr, attempt, depth, &connected);
    if (SUCCEEDED(result) || !connected) return result;
    IEnumMediaTypes* types = nullptr;
    if (FAILED(output->EnumMediaTypes(&types)) || types == nullptr) return result;
    HRESULT retried = result;
    AM_MEDIA_TYPE* type = nullptr;
    while (FAILED(retried) && types->Next(1, &type, nullptr) == S_OK && type != nullptr) {
        retried = TryInputWith(output, input, filter, type, attempt, depth, &connected);
        DestroyTaskType(type);
    }
    types->Release();
    return SUCCEEDED(retried) ? retried : result;
}

HRESULT GraphBuilder::TryInputWith(IPin* output, IPin* input, IBaseFilter* filter, const AM_MEDIA_TYPE* type,
                                   Attempt* attempt, int depth, bool* connected) {
    Attempt tried;
    HRESULT result = graph.ConnectPins(output, input, type);
    *connected = SUCCEEDED(result);
    if (SUCCEEDED(result)) {
        tried.connections.emplace_back(ComPtr<IPin>::Share(output), ComPtr<IPin>::Share(input));
        result = RenderOutputsOf(filter, &tried, depth + 1);
    }
    if (FAILED(result)) {
        Undo(&tried);
        return result;
    }
    attempt->Merge(tried);
    return S_OK;
}

HRESULT GraphBuilder::RenderOutputsOf(IBaseFilter* filter, Attempt* attempt, int depth) {
    for (const ComPtr<IPin>& output : PinsOf(filter, PINDIR_OUTPUT)) {
        if (PeerOf(output.Get())) continue;
        RETURN_IF_FAILED(RenderOutput(output.Get(), attempt, depth));
    }
    return S_OK;
}

void GraphBuilder::Undo(Attempt* attempt) {
    for (auto it = attempt->connections.rbegin(); it != attempt->connections.rend(); ++it) {
        it->first->Disconnect();
        it->second->Disconnect();
    }
    for (const ComPtr<IBaseFilter>& filter : attempt->addedFilters) graph.RemoveFilter(filter.Get());
    *attempt = Attempt{};
}
