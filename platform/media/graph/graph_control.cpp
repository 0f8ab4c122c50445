/*
 * Moves a graph's filters between stopped, paused and running, and derives the playback position
 * from a reference clock. A start from the stopped state goes through a pause first, which picks
 * the clock and readies the renderers, before the filters learn when stream time began. Stream
 * time counts from runStart, while the position is basePosition plus the clock time since
 * baseClock, so a seek can move one and restart the other. Interface queries and reference counts
 * go to the graph.
 */
#include "platform/media/graph/detail/graph_control.h"

#include "platform/media/graph/detail/filter_graph.h"
#include "platform/media/graph/detail/system_clock.h"

HRESULT GraphControl::QueryInterface(REFIID iid, void** object) { return graph.QueryInterface(iid, object); }
ULONG GraphControl::AddRef() { return graph.AddRef(); }
ULONG GraphControl::Release() { return graph.Release(); }

// The first filter that keeps a clock (the audio renderer's follows what the device has
// played), else the system clock; every filter is given it.
void GraphControl::ChooseClock() {
    clock.Reset();
    for (const ComPtr<IBaseFilter>& filter : graph.Filters()) {
        if (SUCCEEDED(filter->QueryInterface(IID_IReferenceClock, clock.PutVoid()))) break;
    }
    if (!clock) clock = ComPtr<IReferenceClock>::Adopt(SystemClock::Create());
    for (const ComPtr<IBaseFilter>& filter : graph.Filters()) filter->SetSyncSource(clock.Get());
}

REFERENCE_TIME GraphControl::ClockTime() {
    REFERENCE_TIME now = 0;
    if (clock) clock->GetTime(&now);
    return now;
}

HRESULT GraphControl::PauseFilters() {
    for (const ComPtr<IBaseFilter>& filter : graph.FiltersDownstreamFirst()) RETURN_IF_FAILED(filter->Pause());
    return S_OK;
}

HRESULT GraphControl::Pause() {
    if (state == State_Paused) return S_OK;
    if (state == State_Stopped) {
        ChooseClock();
        // The count is set before the filters are paused, so a renderer that reports its end
        // during the pause is already counted.
        graph.Events().ExpectCompletion(static_cast<int>(graph.Renderers().size()));
        pausedStreamTime = 0;
    } else {
        basePosition = Position();
        // Stream time stands still while paused: with runStart 100 and the clock at 150, 50 is
        // kept, and a Run at clock 400 passes 350 as the start, so the filters go on from 50.
        pausedStreamTime = ClockTime() - runStart;
    }
    const HRESULT result = PauseFilters();
    if (SUCCEEDED(result)) state = State_Paused;
    return result;
}

HRESULT GraphControl::RunFilters(REFERENCE_TIME start) {
    runStart = start;
    for (const ComPtr<IBaseFilter>& filter : graph.FiltersDownstreamFirst()) RETURN_IF_FAILED(filter->Run(start));
    return S_OK;
}

// The audio renderer's clock starts with its first sound: a first picture that is still
// being decoded would then be shown late. A decoder slower than this is not waited for.
void GraphControl::AwaitPreroll() {
    constexpr DWORD kPrerollLimitMs = 1000;
    for (const ComPtr<IBaseFilter>& renderer : graph.Renderers()) {
        FILTER_STATE reached = State_Stopped;
        renderer->GetState(kPrerollLimitMs, &reached);
    }
}

HRESULT GraphControl::Run() {
    if (state == State_Running) return S_OK;
    if (state == State_Stopped) {
        RETURN_IF_FAILED(Pause());
        AwaitPreroll();
    }
    RETURN_IF_FAILED(RunFilters(ClockTime() - pausedStreamTime));
    baseClock = ClockTime();
    state = State_Running;
    return S_OK;
}

HRESULT GraphControl::Stop() {
    if (state == State_Stopped) return S_OK;
    HRESULT result = S_OK;
    // One failing filter does not keep the others from being stopped; the first failure is
    // returned, and the graph counts as stopped even then.
    for (const ComPtr<IBaseFilter>& filter : graph.FiltersDownstreamFirst()) {
        const HRESULT stopped = filter->Stop();
        if (FAILED(stopped) && SUCCEEDED(result)) result = stopped;
    }
    // Taken before the state changes, because Position() stops adding clock time once the state is
    // no longer running.
    basePosition = Position();
    state = State_Stopped;
    return result;
}

HRESULT GraphControl::GetState(LONG, OAFilterState* reported) {
    if (reported == nullptr) return E_POINTER;
    *reported = state;
    return S_OK;
}

HRESULT GraphControl::RenderFile(BSTR file) {
    if (file == nullptr) return E_POINTER;
    return graph.RenderFile(file, nullptr);
}

REFERENCE_TIME GraphControl::Position() {
    if (state != State_Running) return basePosition;
    return basePosition + (ClockTime() - baseClock);
}

HRESULT GraphControl::Rebase(REFERENCE_TIME position) {
    basePosition = position;
    baseClock = ClockTime();
    // After a seek stream time begins again at zero, so running filters get the present clock time
    // as their start, and paused ones get it at the next Run.
    pausedStreamTime = 0;
    return state == State_Running ? RunFilters(baseClock) : S_OK;
}
