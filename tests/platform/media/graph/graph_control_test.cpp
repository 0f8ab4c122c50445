/*
 * Checks which start time the graph passes to its filters on Run, using a clock that moves only
 * when the test moves it. A probe filter serves as that clock and also notes each start time it
 * receives. A test sets the clock, calls Run, Pause, Stop or a seek, and then compares the list of
 * starts. The rule behind the numbers is start = clock time - stream time already played, counted
 * in UNITS per second.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "framework/filter_base.h"
#include "platform/com/critical_section.h"
#include "platform/dshow/control.h"
#include "platform/dshow/errors.h"
#include "tests/support/graph_run.h"
#include "tests/support/test_media.h"

namespace {

constexpr CLSID kProbeClass = {0x5EED0001, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};

// A filter without pins that keeps the graph's clock, moved by the test, and records the
// start time of every Run.
class ClockedProbe final : public FilterBase, public IReferenceClock {
public:
    // FilterBase is constructed before the lock member, so during its constructor only the address
    // of the lock may be used.
    ClockedProbe() : FilterBase(nullptr, &lock, kProbeClass) {}

    HRESULT InnerQueryInterface(REFIID iid, void** object) override {
        // Answering for IReferenceClock is what lets the graph find a clock in this filter. The
        // cast picks the clock base of the object, whose address differs from that of the filter
        // base.
        if (iid == IID_IReferenceClock) return HandOutInterface(static_cast<IReferenceClock*>(this), object);
        return FilterBase::InnerQueryInterface(iid, object);
    }
    // Both bases bring in IUnknown, so these three methods are defined once here, and either
    // interface then shares FilterBase's one reference count.
    HRESULT QueryInterface(REFIID iid, void** object) override { return FilterBase::QueryInterface(iid, object); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    int PinCount() override { return 0; }
    PinBase* PinAt(int) override { return nullptr; }
    HRESULT Stop() override {
        state = State_Stopped;
        return S_OK;
    }
    HRESULT Pause() override { return BasePause(); }
    HRESULT FindPin(LPCWSTR, IPin** pin) override {
        *pin = nullptr;
        return VFW_E_NOT_FOUND;
    }
    // Notes the time before passing it on, so a start is listed whatever the base class returns.
    HRESULT Run(REFERENCE_TIME start) override {
        starts.push_back(start);
        return FilterBase::Run(start);
    }
    HRESULT GetTime(REFERENCE_TIME* time) override {
        *time = now.load();
        return S_OK;
    }

    // Atomic because filters may ask for the time on their own threads while the test changes it.
    std::atomic<REFERENCE_TIME> now{0};
    std::vector<REFERENCE_TIME> starts;

private:
    CriticalSection lock;
};

class GraphControlTest : public testing::Test {
protected:
    void SetUp() override {
        graph = NewGraph();
        probe = new ClockedProbe();
        // This is the test's own reference, given back in TearDown. It keeps the probe readable
        // whatever the graph does with its own.
        probe->AddRef();
        ASSERT_EQ(graph->AddFilter(probe, u"Probe"), S_OK);
        graph.As(IID_IMediaControl, &control);
    }
    void TearDown() override { probe->Release(); }

    MediaRuntime runtime;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ClockedProbe* probe = nullptr;
};

}  // namespace

TEST_F(GraphControlTest, ResumingContinuesTheStreamTimeWhereThePauseLeftIt) {
    // The first run begins with no stream time played, so its start is the clock itself, 10 s.
    probe->now = 10 * UNITS;
    ASSERT_EQ(control->Run(), S_OK);
    probe->now = 12 * UNITS;
    ASSERT_EQ(control->Pause(), S_OK);
    probe->now = 20 * UNITS;
    ASSERT_EQ(control->Run(), S_OK);
    // Stream time 2 s was reached at the pause; at 20 s it continues from there.
    EXPECT_EQ(probe->starts, (std::vector<REFERENCE_TIME>{10 * UNITS, 18 * UNITS}));
}

TEST_F(GraphControlTest, RunningAfterAStopStartsTheStreamFromNow) {
    probe->now = 5 * UNITS;
    ASSERT_EQ(control->Run(), S_OK);
    probe->now = 7 * UNITS;
    ASSERT_EQ(control->Stop(), S_OK);
    probe->now = 30 * UNITS;
    ASSERT_EQ(control->Run(), S_OK);
    // Stop discards the 2 s played between 5 and 7, so the second start is 30 and not 28.
    EXPECT_EQ(probe->starts, (std::vector<REFERENCE_TIME>{5 * UNITS, 30 * UNITS}));
}

TEST_F(GraphControlTest, SeekingWhileRunningStartsTheNewSegmentFromNow) {
    ScratchDirectory scratch;
    UseDiskAudio(scratch.File("played.raw"));
    std::string error;
    const std::string path = scratch.File("two.wav");
    ASSERT_TRUE(WriteTestMedia(path, AudioRecipe("wav", "pcm_s16le", "", 44100, 2, 2.0), &error)) << error;
    // The probe has no pins and nothing to seek, so a real file supplies the stream.
    ASSERT_EQ(graph->RenderFile(std::u16string(path.begin(), path.end()).c_str(), nullptr), S_OK);
    ComPtr<IMediaPosition> position;
    graph.As(IID_IMediaPosition, &position);
    probe->now = 3 * UNITS;
    ASSERT_EQ(control->Run(), S_OK);
    probe->now = 4 * UNITS;
    // The seek restarts the running filters by itself, which is why three starts are listed for
    // two calls to Run. The middle one is 4, the clock at the seek, not the earlier 3.
    ASSERT_EQ(position->put_CurrentPosition(1.5), S_OK);
    ASSERT_EQ(control->Pause(), S_OK);
    ASSERT_EQ(position->put_CurrentPosition(0.5), S_OK);
    probe->now = 9 * UNITS;
    ASSERT_EQ(control->Run(), S_OK);
    // A seek while paused also starts the next run's stream from 0.
    EXPECT_EQ(probe->starts, (std::vector<REFERENCE_TIME>{3 * UNITS, 4 * UNITS, 9 * UNITS}));
    // The scratch directory is destroyed when this body ends, but the graph lives on in the
    // fixture, so playback has to stop first.
    control->Stop();
}
