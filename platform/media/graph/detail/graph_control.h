// IMediaControl of the graph: the state changes, which reach the renderers first and then
// the filters upstream, so that a stop never waits on a sample held downstream; the choice of
// the reference clock (a filter's clock, the audio renderer's, else the system clock); and
// the timeline from which the graph's position is read. Graph thread.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/dshow/control.h"
#include "platform/dshow/filter.h"

class FilterGraph;

class GraphControl final : public IMediaControl {
public:
    // The graph outlives this and receives its QueryInterface, AddRef and Release.
    explicit GraphControl(FilterGraph& graph) : graph(graph) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(LONG timeoutMs, OAFilterState* state) override;
    HRESULT RenderFile(BSTR file) override;

    FILTER_STATE State() const { return state; }
    // Media time now playing: the position of the last seek plus the reference-clock time
    // run since, standing still while paused or stopped.
    REFERENCE_TIME Position();
    // A seek moved the media to `position`: the filters' stream time starts again from 0
    // there, so a running graph is started again from now.
    HRESULT Rebase(REFERENCE_TIME position);
    // Drops the graph's reference on its clock, for the graph's destruction.
    void ReleaseClock() { clock.Reset(); }

private:
    void ChooseClock();
    REFERENCE_TIME ClockTime();
    HRESULT PauseFilters();
    // Waits (bounded) until every renderer has its first sample on show.
    void AwaitPreroll();

    FilterGraph& graph;
    FILTER_STATE state = State_Stopped;
    ComPtr<IReferenceClock> clock;
    HRESULT RunFilters(REFERENCE_TIME start);

    REFERENCE_TIME basePosition = 0;  // position when the clock base was taken
    REFERENCE_TIME baseClock = 0;
    // Reference time at which stream time 0 is presented, and the stream time reached when
    // the graph last paused: a resumed graph starts so that stream time continues from there.
    REFERENCE_TIME runStart = 0;
    REFERENCE_TIME pausedStreamTime = 0;
};
