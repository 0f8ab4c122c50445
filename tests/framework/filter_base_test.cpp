/*
 * Checks the filter-wide duties of a small in-place test filter: answering interface queries,
 * changing state, joining and leaving a graph, holding a clock, asking for reconnection and
 * enumerating pins. The fixture gives each test a fresh filter that belongs to no graph; tests
 * that need a graph add it to a TestGraph, and the one that streams data builds a Chain of source,
 * filter and sink instead. Enumerated pins, the graph in FILTER_INFO and the clock from
 * GetSyncSource all arrive with a reference the test has to release. Several tests read reference
 * counts directly, so an extra or missing Release changes their outcome.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/com_ptr.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/dshow/wave_format.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/test_chain.h"

namespace {

class FilterBaseTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        filter = ComPtr<TestInPlaceFilter>::Adopt(TestInPlaceFilter::Create());
    }

    // Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a
    // function that returns the enumerator.
    ComPtr<IEnumPins> Pins() {
        ComPtr<IEnumPins> pins;
        EXPECT_EQ(filter->EnumPins(pins.Put()), S_OK);
        return pins;
    }

    ComPtr<TestInPlaceFilter> filter;
};

// A clock that only counts its references.
class CountedClock final : public IReferenceClock {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The clock lives on the test's stack, so Release only counts down and never deletes the
    // object.
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    HRESULT GetTime(REFERENCE_TIME* time) override {
        *time = 0;
        return S_OK;
    }
    // Starts at 1 for the test's own hold, so one reference kept by the filter shows as 2.
    ULONG count = 1;
};

// Reads up to the first zero character, so the array passed in must be terminated.
std::u16string Name(const WCHAR* text) { return std::u16string(text); }

}  // namespace

TEST_F(FilterBaseTest, AnswersItsFilterInterfacesWithOneIdentity) {
    ComPtr<IBaseFilter> base;
    ComPtr<IMediaFilter> media;
    ComPtr<IPersist> persist;
    ComPtr<IAMovieSetup> setup;
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(filter->QueryInterface(IID_IBaseFilter, base.PutVoid()), S_OK);
    ASSERT_EQ(filter->QueryInterface(IID_IMediaFilter, media.PutVoid()), S_OK);
    ASSERT_EQ(filter->QueryInterface(IID_IPersist, persist.PutVoid()), S_OK);
    ASSERT_EQ(filter->QueryInterface(IID_IAMovieSetup, setup.PutVoid()), S_OK);
    ASSERT_EQ(filter->QueryInterface(IID_IUnknown, unknown.PutVoid()), S_OK);
    // IBaseFilter derives from IMediaFilter, which derives from IPersist, so one object answers
    // all three at the same address. The casts to void* allow pointers of different types to be
    // compared.
    EXPECT_EQ(static_cast<void*>(base.Get()), static_cast<void*>(media.Get()));
    EXPECT_EQ(static_cast<void*>(base.Get()), static_cast<void*>(persist.Get()));
    // COM identity rests on IUnknown: whichever interface asks, this query has to give the same
    // pointer.
    EXPECT_EQ(unknown.Get(), filter->InnerUnknown());

    // Starts as a non-null pointer, so the check below proves that a failed query clears the
    // caller's pointer.
    void* other = &other;
    EXPECT_EQ(filter->QueryInterface(IID_IMemInputPin, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

TEST_F(FilterBaseTest, RunOnAStoppedFilterPausesFirstAndActivatesThePins) {
    const TypeRecord audio = AudioType(WAVE_FORMAT_PCM, 16);
    Chain chain({{audio.get()}}, {{audio.get()}});
    ASSERT_EQ(chain.ConnectBoth(), S_OK);
    // The allocator the three share is committed only by an activated output pin.
    EXPECT_EQ(chain.source->Deliver({{1, 2}}), VFW_E_NOT_COMMITTED);

    // The sink starts first because a stopped input pin refuses samples. The source is never
    // started: its Deliver works once the filter's output pin has committed the shared allocator.
    ASSERT_EQ(chain.sink->Run(0), S_OK);
    ASSERT_EQ(chain.filter->Run(0), S_OK);

    FILTER_STATE state = State_Stopped;
    EXPECT_EQ(chain.filter->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    // One start of streaming shows that Run went through the paused state once and did not start
    // streaming again on the way to running.
    EXPECT_EQ(chain.filter->StreamingStartsCalls(), 1);
    EXPECT_EQ(chain.source->Deliver({{1, 2}}), S_OK);
    EXPECT_EQ(chain.sink->InputPin()->ReceivedCount(), 1);
}

TEST_F(FilterBaseTest, GetStateWithoutOutPointerFails) { EXPECT_EQ(filter->GetState(0, nullptr), E_POINTER); }

TEST_F(FilterBaseTest, QueryFilterInfoCutsNamesToTheArray) {
    struct Case {
        size_t length;
        size_t reported;
    };
    // The lengths lie around the array limit of 128 characters, one of which is the closing zero:
    // 127 fits whole, while 128 and 200 are both cut to 127.
    for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{127, 127}, Case{128, 127}, Case{200, 127}}) {
        std::u16string name;
        // Letters cycle from a to z, so the expected text differs from position to position
        // instead of being one repeated character.
        for (size_t i = 0; i < c.length; ++i) name.push_back(static_cast<char16_t>(u'a' + i % 26));
        auto graph = TestGraph::Create();
        ASSERT_EQ(graph->AddFilter(filter.Get(), name.c_str()), S_OK);
        FILTER_INFO info;
        // Filling the array with a visible character makes a missing terminator or a name that was
        // not written show up in the comparison.
        std::fill(std::begin(info.achName), std::end(info.achName), u'#');
        ASSERT_EQ(filter->QueryFilterInfo(&info), S_OK);
        EXPECT_EQ(Name(info.achName), name.substr(0, c.reported)) << c.length;
        EXPECT_EQ(info.pGraph, static_cast<IFilterGraph*>(static_cast<IFilterGraph2*>(graph.Get())));
        // QueryFilterInfo adds a reference to the graph it reports, which the caller has to give
        // back.
        info.pGraph->Release();
        // The same filter serves all rounds, so it leaves this graph before the next round adds it
        // to a new one.
        graph->RemoveFilter(filter.Get());
    }
}

TEST_F(FilterBaseTest, LeavingTheGraphClearsGraphSinkAndName) {
    auto graph = TestGraph::Create();
    ASSERT_EQ(graph->AddFilter(filter.Get(), u"Amplifier"), S_OK);
    EXPECT_EQ(filter->RaiseGraphEvent(EC_USERABORT, 0, 0), S_OK);

    // Null for both graph and name is how a filter is told that it has left its graph.
    ASSERT_EQ(filter->JoinFilterGraph(nullptr, nullptr), S_OK);
    FILTER_INFO info;
    ASSERT_EQ(filter->QueryFilterInfo(&info), S_OK);
    EXPECT_EQ(Name(info.achName), u"");
    EXPECT_EQ(info.pGraph, nullptr);
    // With the event sink gone the filter reports E_NOTIMPL, and the graph's list stays at the
    // single event raised before leaving.
    EXPECT_EQ(filter->RaiseGraphEvent(EC_USERABORT, 0, 0), E_NOTIMPL);
    EXPECT_EQ(graph->Events().size(), 1u);
}

TEST_F(FilterBaseTest, RaiseGraphEventPassesTheFilterItselfWithComplete) {
    auto graph = TestGraph::Create();
    ASSERT_EQ(graph->AddFilter(filter.Get(), u"F"), S_OK);
    EXPECT_EQ(filter->RaiseGraphEvent(EC_COMPLETE, 7, 99), S_OK);
    EXPECT_EQ(filter->RaiseGraphEvent(EC_ERRORABORT, 7, 99), S_OK);
    const auto events = graph->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].param1, 7);
    // For EC_COMPLETE the caller's second parameter, 99, is replaced by the filter's own interface
    // pointer; EC_ERRORABORT below keeps its 99.
    EXPECT_EQ(events[0].param2, reinterpret_cast<LONG_PTR>(filter->FilterInterface()));
    EXPECT_EQ(events[1].param2, 99);
    graph->RemoveFilter(filter.Get());
}

TEST_F(FilterBaseTest, RegisterAndUnregisterHaveNothingToDo) {
    // S_FALSE is still a success code, so callers that test with SUCCEEDED carry on.
    EXPECT_EQ(filter->Register(), S_FALSE);
    EXPECT_EQ(filter->Unregister(), S_FALSE);
}

TEST_F(FilterBaseTest, QueryVendorInfoIsNotImplemented) {
    LPWSTR info = nullptr;
    EXPECT_EQ(filter->QueryVendorInfo(&info), E_NOTIMPL);
}

TEST_F(FilterBaseTest, SyncSourceHoldsOneReferenceAndHandsOutAnother) {
    CountedClock clock;
    ASSERT_EQ(filter->SetSyncSource(&clock), S_OK);
    // The count goes from 1 to 2 when the filter takes the clock and to 3 when GetSyncSource hands
    // it out. The release brings it back to 2, and setting a null clock brings it to 1.
    EXPECT_EQ(clock.count, 2u);
    IReferenceClock* current = nullptr;
    ASSERT_EQ(filter->GetSyncSource(&current), S_OK);
    EXPECT_EQ(current, &clock);
    EXPECT_EQ(clock.count, 3u);
    current->Release();
    ASSERT_EQ(filter->SetSyncSource(nullptr), S_OK);
    EXPECT_EQ(clock.count, 1u);
    // Having no clock is not an error: the call succeeds and overwrites the old pointer with null.
    ASSERT_EQ(filter->GetSyncSource(&current), S_OK);
    EXPECT_EQ(current, nullptr);
}

TEST_F(FilterBaseTest, ReconnectionOutsideAGraphIsRefused) {
    EXPECT_EQ(filter->RequestReconnect(filter->Input(), nullptr), E_NOINTERFACE);
}

TEST_F(FilterBaseTest, ReconnectionWithoutTheSecondGraphInterfaceDropsTheType) {
    const TypeRecord audio = AudioType(WAVE_FORMAT_PCM, 16);
    // Passing false makes a graph that does not offer IFilterGraph2. Plain IFilterGraph::Reconnect
    // takes just a pin, so the type requested below cannot travel with the call, yet the
    // reconnection itself succeeds.
    auto graph = TestGraph::Create(false);
    auto source = ComPtr<TestSource>::Adopt(TestSource::Create({{audio.get()}}));
    graph->AddFilter(source.Get(), u"S");
    graph->AddFilter(filter.Get(), u"F");
    ASSERT_EQ(graph->ConnectDirect(source->Output(), filter->Input(), nullptr), S_OK);

    EXPECT_EQ(filter->RequestReconnect(filter->Input(), audio.get()), S_OK);
    const auto reconnections = graph->Reconnections();
    ASSERT_EQ(reconnections.size(), 1u);
    EXPECT_FALSE(reconnections[0].withType);
    EXPECT_EQ(reconnections[0].result, S_OK);
}

TEST_F(FilterBaseTest, NextHandsOutEachPinOnceThenReportsTheEnd) {
    ComPtr<IEnumPins> pins = Pins();
    IPin* pin = nullptr;
    // Starts at 9 so that the zero reported at the end is known to have been written.
    ULONG fetched = 9;
    ASSERT_EQ(pins->Next(1, &pin, &fetched), S_OK);
    EXPECT_EQ(pin, filter->Input());
    pin->Release();
    // The count pointer may be null when a single pin is asked for, because the result code alone
    // tells whether it came.
    ASSERT_EQ(pins->Next(1, &pin, nullptr), S_OK);
    EXPECT_EQ(pin, filter->Output());
    pin->Release();
    EXPECT_EQ(pins->Next(1, &pin, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
}

TEST_F(FilterBaseTest, NextOfSeveralPinsNeedsACountPointer) {
    IPin* two[2] = {nullptr, nullptr};
    // With two pins requested, a short result could not be told from the code alone, so the count
    // pointer is required.
    EXPECT_EQ(Pins()->Next(2, two, nullptr), E_INVALIDARG);
    EXPECT_EQ(Pins()->Next(1, nullptr, nullptr), E_POINTER);
}

TEST_F(FilterBaseTest, SkipBeyondTheEndMovesNothing) {
    ComPtr<IEnumPins> pins = Pins();
    // The filter has two pins, so skipping three fails. The position must stay at the first pin,
    // or the Skip(1) that follows would not succeed and lead to the output.
    EXPECT_EQ(pins->Skip(3), S_FALSE);
    EXPECT_EQ(pins->Skip(1), S_OK);
    IPin* pin = nullptr;
    ASSERT_EQ(pins->Next(1, &pin, nullptr), S_OK);
    EXPECT_EQ(pin, filter->Output());
    pin->Release();
}

TEST_F(FilterBaseTest, ResetHandsOutEveryPinAgain) {
    ComPtr<IEnumPins> pins = Pins();
    IPin* two[2] = {nullptr, nullptr};
    ULONG fetched = 0;
    ASSERT_EQ(pins->Next(2, two, &fetched), S_OK);
    two[0]->Release();
    two[1]->Release();
    ASSERT_EQ(pins->Reset(), S_OK);
    ASSERT_EQ(pins->Next(2, two, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(two[0], filter->Input());
    EXPECT_EQ(two[1], filter->Output());
    two[0]->Release();
    two[1]->Release();
}

TEST_F(FilterBaseTest, AChangedPinSetRestartsButSkipsPinsAlreadyHandedOut) {
    ComPtr<IEnumPins> pins = Pins();
    IPin* pin = nullptr;
    ASSERT_EQ(pins->Next(1, &pin, nullptr), S_OK);
    // Giving the pin back does not make the enumerator forget it: it still counts as handed out
    // after the version changes below.
    pin->Release();

    filter->SetPinVersion(2);
    // Skip(0) moves nothing, which makes it a plain probe for whether the enumerator still matches
    // the pin set.
    EXPECT_EQ(pins->Skip(0), VFW_E_ENUM_OUT_OF_SYNC);
    ComPtr<IEnumPins> clone;
    EXPECT_EQ(pins->Clone(clone.Put()), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(clone.Get(), nullptr);

    // Next is the call that recovers: it takes up the new version and starts over, passing by the
    // input already handed out, so the output comes and then the end.
    ASSERT_EQ(pins->Next(1, &pin, nullptr), S_OK);
    EXPECT_EQ(pin, filter->Output());
    pin->Release();
    EXPECT_EQ(pins->Next(1, &pin, nullptr), S_FALSE);
}

TEST_F(FilterBaseTest, AMissingPinFailsNextWithoutHandingOutTheOnesBeforeIt) {
    ComPtr<IEnumPins> pins = Pins();
    IPin* input = filter->Input();
    // AddRef returns the raised count, so subtracting 1 gives the count before the call; the
    // Release after it restores the balance.
    const ULONG references = filter->AddRef() - 1;
    filter->Release();
    // The pin at index 1 now cannot be found, so Next gets the input and then fails on the output.
    filter->SetMissingPin(1);
    IPin* two[2] = {nullptr, nullptr};
    ULONG fetched = 9;
    EXPECT_EQ(pins->Next(2, two, &fetched), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(two[0], nullptr);
    EXPECT_EQ(filter->AddRef() - 1, references) << "no reference kept on the pin before the missing one";
    filter->Release();
    filter->SetMissingPin(-1);
    ASSERT_EQ(pins->Next(2, two, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    // The failed call must not record the input as handed out, or this retry would leave it out.
    EXPECT_EQ(two[0], input) << "the pin not handed out comes again";
    two[0]->Release();
    two[1]->Release();
}

TEST_F(FilterBaseTest, ACloneContinuesWhereItsSourceStood) {
    ComPtr<IEnumPins> pins = Pins();
    IPin* pin = nullptr;
    ASSERT_EQ(pins->Next(1, &pin, nullptr), S_OK);
    pin->Release();
    ComPtr<IEnumPins> clone;
    ASSERT_EQ(pins->Clone(clone.Put()), S_OK);
    ASSERT_EQ(clone->Next(1, &pin, nullptr), S_OK);
    EXPECT_EQ(pin, filter->Output());
    pin->Release();
    // The clone also remembers what its source had handed out.
    ASSERT_EQ(clone->Skip(0), S_OK);
    filter->SetPinVersion(3);
    // The clone starts over but knows both pins: the input from its source and the output from its
    // own Next. Nothing is left to hand out.
    EXPECT_EQ(clone->Next(1, &pin, nullptr), S_FALSE);
}

TEST_F(FilterBaseTest, AnEnumeratorHoldsItsFilter) {
    // A raw pointer is used so that the result of the last Release can be read below, where 0
    // means the enumerator is gone.
    IEnumPins* pins = nullptr;
    ASSERT_EQ(filter->EnumPins(&pins), S_OK);
    const ULONG withEnumerator = filter->AddRef() - 1;
    filter->Release();
    EXPECT_EQ(pins->Release(), 0u);
    const ULONG without = filter->AddRef() - 1;
    filter->Release();
    EXPECT_EQ(withEnumerator, without + 1);
}
