/*
 * Keeps the graph's filters under unique names and makes, breaks and remakes the connections
 * between their pins. One object answers for every interface: control, events, position and
 * renderer calls go to helper members that share its reference count, and rendering goes to the
 * builder, which comes back here to add filters and connect pins. A connection depth guards the
 * pins: a reconnect asked for while a connection is in progress is queued and runs once the
 * outermost one has returned. The filter list also yields the orderings and the renderers that the
 * helpers work from.
 */
#include "platform/media/graph/detail/filter_graph.h"

#include <algorithm>
#include <cassert>

#include "framework/media_type_record.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/errors.h"
#include "platform/media/graph/detail/filter_enumerator.h"
#include "platform/media/graph/detail/graph_pins.h"

// A reconnect put off until no connection is in progress. It holds a reference on the pin and a
// type record of its own, because it outlives the call that asked for it; without hasType the pins
// negotiate.
struct FilterGraph::PendingReconnect {
    ComPtr<IPin> pin;
    bool hasType = false;
    MediaTypeRecord type;
};

namespace {

// Holds the graph's connection depth up while a connection is in progress.
class ConnectionInProgress {
public:
    explicit ConnectionInProgress(int& depth) : depth(depth) { ++depth; }
    ~ConnectionInProgress() { --depth; }
    // A copy would count the depth down twice for one count up, and the tests for depth 0 would go
    // wrong.
    ConnectionInProgress(const ConnectionInProgress&) = delete;
    ConnectionInProgress& operator=(const ConnectionInProgress&) = delete;

private:
    int& depth;
};

}  // namespace

HRESULT FilterGraph::Create(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* graph = new FilterGraph;
    const HRESULT result = graph->QueryInterface(iid, object);
    // Drops the creating reference, leaving only the one QueryInterface gave the caller; for an
    // interface the graph does not have, this destroys the graph.
    graph->Release();
    return result;
}

// The helpers are handed a graph that is still being constructed, so their constructors may store
// the reference but must not call through it.
FilterGraph::FilterGraph()
    : events(this), control(*this), position(*this), basicAudio(*this), basicVideo(*this), videoWindow(*this),
      builder(*this) {}

FilterGraph::~FilterGraph() {
    // The player lets go of a running graph without stopping it: stopping joins the
    // streaming threads and closes the audio device before any filter is destroyed.
    if (control.State() != State_Stopped) control.Stop();
    // Connected pins hold their peers, and a filter holds the clock, which may be a filter:
    // break every connection and hand back the clock before the graph lets go of the filters.
    control.ReleaseClock();
    while (!members.empty()) RemoveFilter(members.back().filter.Get());
}

HRESULT FilterGraph::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    void* face = nullptr;
    if (iid == IID_IUnknown || iid == IID_IFilterGraph || iid == IID_IGraphBuilder || iid == IID_IFilterGraph2) {
        // Each interface has its own address inside the object, so the cast must come before the
        // pointer turns into void*. IUnknown is always answered with this same face, since COM
        // compares that pointer to tell objects apart.
        face = static_cast<IFilterGraph2*>(this);
    } else if (iid == IID_IMediaControl) {
        face = static_cast<IMediaControl*>(&control);
    } else if (iid == IID_IMediaEventEx) {
        face = static_cast<IMediaEventEx*>(&events);
    } else if (iid == IID_IMediaEventSink) {
        face = static_cast<IMediaEventSink*>(&events);
    } else if (iid == IID_IMediaPosition) {
        face = static_cast<IMediaPosition*>(&position);
    } else if (iid == IID_IBasicAudio) {
        face = static_cast<IBasicAudio*>(&basicAudio);
    } else if (iid == IID_IBasicVideo) {
        face = static_cast<IBasicVideo*>(&basicVideo);
    } else if (iid == IID_IVideoWindow) {
        face = static_cast<IVideoWindow*>(&videoWindow);
    }
    *object = face;
    if (face == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG FilterGraph::AddRef() { return ++refCount; }

ULONG FilterGraph::Release() {
    const ULONG left = --refCount;
    assert(left != ~0u && "released more often than referenced");
    if (left == 0) delete this;
    return left;
}

bool FilterGraph::NameTaken(const std::u16string& name) const {
    return std::any_of(members.begin(), members.end(), [&](const Member& member) { return member.name == name; });
}

// Gives the wanted name if it is free, otherwise the first free number after it: a second "Clip"
// becomes "Clip 0001", and a null or empty name becomes "0001". A cut name of 120 characters plus
// a space and four digits makes 125, within the limit.
std::u16string FilterGraph::UniqueName(LPCWSTR wanted) const {
    std::u16string base = wanted != nullptr ? std::u16string(wanted) : std::u16string();
    // Filter names are reported in 128 characters with the terminator; room for a number.
    if (base.size() > 120) base.resize(120);
    if (!base.empty() && !NameTaken(base)) return base;
    for (int number = 1;; ++number) {
        std::string digits = std::to_string(number);
        while (digits.size() < 4) digits.insert(digits.begin(), '0');
        std::u16string candidate = base + (base.empty() ? u"" : u" ") + std::u16string(digits.begin(), digits.end());
        if (!NameTaken(candidate)) return candidate;
    }
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCWSTR name) {
    if (filter == nullptr) return E_POINTER;
    for (const Member& member : members) {
        if (member.filter.Get() == filter) return E_INVALIDARG;
    }
    const std::u16string unique = UniqueName(name);
    // The filter joins before it is listed, so one that refuses leaves the graph's list unchanged.
    RETURN_IF_FAILED(filter->JoinFilterGraph(this, unique.c_str()));
    // Also true when the name was cut or empty, not just when it was taken. The code returned for
    // it is a success code: the filter is in the graph.
    const bool renamed = name != nullptr && unique != name;
    members.push_back(Member{ComPtr<IBaseFilter>::Share(filter), unique});
    return renamed ? VFW_S_DUPLICATE_NAME : S_OK;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
    const auto found = std::find_if(members.begin(), members.end(), [&](const Member& member) { return member.filter.Get() == filter; });
    if (found == members.end()) return VFW_E_NOT_FOUND;
    for (PIN_DIRECTION direction : {PINDIR_INPUT, PINDIR_OUTPUT}) {
        for (const ComPtr<IPin>& pin : PinsOf(filter, direction)) {
            // Disconnect acts on one pin only, so both ends are told; otherwise the neighbour
            // would go on holding a pin of the removed filter.
            if (ComPtr<IPin> peer = PeerOf(pin.Get())) {
                peer->Disconnect();
                pin->Disconnect();
            }
        }
    }
    // The list may own the last reference, as it can during the graph's destruction. This copy
    // keeps the filter alive for the two calls after the erase.
    const ComPtr<IBaseFilter> removed = found->filter;
    members.erase(found);
    removed->SetSyncSource(nullptr);
    removed->JoinFilterGraph(nullptr, nullptr);
    return S_OK;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** filters) {
    if (filters == nullptr) return E_POINTER;
    *filters = FilterEnumerator::Create(Filters());
    return S_OK;
}

// Looks for the name the graph assigned, which can differ from the one passed to AddFilter. The
// filter is returned with a reference the caller must release.
HRESULT FilterGraph::FindFilterByName(LPCWSTR name, IBaseFilter** filter) {
    if (name == nullptr || filter == nullptr) return E_POINTER;
    *filter = nullptr;
    for (const Member& member : members) {
        if (member.name == name) {
            *filter = ComPtr<IBaseFilter>(member.filter).Detach();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) {
    if (output == nullptr || input == nullptr) return E_POINTER;
    return ConnectPins(output, input, type);
}

HRESULT FilterGraph::ConnectPins(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) {
    HRESULT result = S_OK;
    {
        // The inner block ends the scope before the depth is tested below. In a nested connection
        // the depth is then still above 0, and the queue waits for the outermost one.
        ConnectionInProgress scope(connectDepth);
        result = output->Connect(input, type);
    }
    if (connectDepth == 0) RunPendingReconnects();
    return result;
}

HRESULT FilterGraph::Reconnect(IPin* pin) { return ReconnectEx(pin, nullptr); }

// Outside any connection the pin is reconnected at once and the result is the real one. During a
// connection S_OK means only that the request was queued; how it turns out later is not reported.
HRESULT FilterGraph::ReconnectEx(IPin* pin, const AM_MEDIA_TYPE* type) {
    if (pin == nullptr) return E_POINTER;
    if (!PeerOf(pin)) return VFW_E_NOT_CONNECTED;
    if (connectDepth == 0) {
        HRESULT result = S_OK;
        {
            ConnectionInProgress scope(connectDepth);
            result = ReconnectNow(pin, type);
        }
        // Requests the filters raised during the reconnect were queued because the depth was up,
        // so they are run here.
        RunPendingReconnects();
        return result;
    }
    auto pending = std::make_unique<PendingReconnect>();
    pending->pin = ComPtr<IPin>::Share(pin);
    if (type != nullptr) {
        RETURN_IF_FAILED(AssignFrom(&pending->type, type));
        pending->hasType = true;
    }
    pendingReconnects.push_back(std::move(pending));
    return S_OK;
}

void FilterGraph::RunPendingReconnects() {
    while (!pendingReconnects.empty()) {
        std::unique_ptr<PendingReconnect> next = std::move(pendingReconnects.front());
        pendingReconnects.erase(pendingReconnects.begin());
        // The request has left the queue by now, and the raised depth makes new requests line up
        // behind the others instead of nesting. The loop picks them up until none is left.
        ConnectionInProgress scope(connectDepth);
        ReconnectNow(next->pin.Get(), next->hasType ? &next->type : nullptr);
    }
}

// Breaks the pin's connection and makes it again, with the given type when there is one and
// by negotiation when that type is not taken.
HRESULT FilterGraph::ReconnectNow(IPin* pin, const AM_MEDIA_TYPE* type) {
    // This reference keeps the peer alive once the pins have let go of each other.
    ComPtr<IPin> peer = PeerOf(pin);
    if (!peer) return VFW_E_NOT_CONNECTED;
    PIN_DIRECTION direction = PINDIR_INPUT;
    pin->QueryDirection(&direction);
    IPin* output = direction == PINDIR_OUTPUT ? pin : peer.Get();
    IPin* input = direction == PINDIR_OUTPUT ? peer.Get() : pin;
    RETURN_IF_FAILED(output->Disconnect());
    RETURN_IF_FAILED(input->Disconnect());
    HRESULT result = output->Connect(input, type);
    // If this fails too, the pins stay unconnected; the former connection is not restored.
    if (FAILED(result) && type != nullptr) result = output->Connect(input, nullptr);
    return result;
}

HRESULT FilterGraph::Render(IPin* output) {
    if (output == nullptr) return E_POINTER;
    return builder.Render(output);
}

HRESULT FilterGraph::RenderFile(LPCWSTR file, LPCWSTR) {
    if (file == nullptr) return E_POINTER;
    return builder.RenderFile(file);
}

// Returns a copy holding references, so a caller can add and remove filters while looping over it,
// as the builder does when it tries renderers.
std::vector<ComPtr<IBaseFilter>> FilterGraph::Filters() const {
    std::vector<ComPtr<IBaseFilter>> filters;
    for (const Member& member : members) filters.push_back(member.filter);
    return filters;
}

// Places a filter only after every filter its outputs feed, in repeated passes over those left.
// For source, amplifier and renderer added in that order, the first pass takes the renderer, the
// second the amplifier and the third the source.
std::vector<ComPtr<IBaseFilter>> FilterGraph::FiltersDownstreamFirst() const {
    std::vector<ComPtr<IBaseFilter>> left = Filters();
    std::vector<ComPtr<IBaseFilter>> ordered;
    const auto isOrdered = [&](IBaseFilter* filter) {
        return std::any_of(ordered.begin(), ordered.end(), [&](const ComPtr<IBaseFilter>& f) { return f.Get() == filter; });
    };
    while (!left.empty()) {
        bool progress = false;
        for (auto it = left.begin(); it != left.end();) {
            bool downstreamDone = true;
            for (const ComPtr<IPin>& output : PinsOf(it->Get(), PINDIR_OUTPUT)) {
                const ComPtr<IBaseFilter> fed = FilterOf(PeerOf(output.Get()).Get());
                // An output that feeds nothing does not hold its filter back.
                downstreamDone = downstreamDone && (!fed || isOrdered(fed.Get()));
            }
            if (downstreamDone) {
                ordered.push_back(*it);
                it = left.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        // A cycle cannot be ordered; take the rest as they are.
        if (!progress) {
            ordered.insert(ordered.end(), left.begin(), left.end());
            break;
        }
    }
    return ordered;
}

// Worked out afresh from the present connections, in the order the filters were added; a renderer
// whose input is not connected is left out.
std::vector<ComPtr<IBaseFilter>> FilterGraph::Renderers() const {
    std::vector<ComPtr<IBaseFilter>> renderers;
    for (const Member& member : members) {
        if (IsRenderer(member.filter.Get())) renderers.push_back(member.filter);
    }
    return renderers;
}
