/*
 * Checks how a transform filter behaves around its samples: finding pins, changing state, ending
 * and flushing a stream, offering seeking and routing quality messages. Each test gets a fresh
 * source, filter and sink that agree on one 16-bit PCM type, but are not yet connected, so a test
 * connects just the part it needs. The outcome is read from return codes, the filter's state and
 * the counters of the test filters. Tests that block a delivery on purpose run it on a second
 * thread under a watchdog.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/seeking.h"
#include "platform/dshow/wave_format.h"
#include "platform/media/samples/seeking_pass_thru.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/test_chain.h"
#include "tests/framework/support/watchdog.h"

namespace {

class TransformFilterBaseTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        pcm16 = AudioType(WAVE_FORMAT_PCM, 16);
        chain = std::make_unique<Chain>(SourceOptions{{pcm16.get()}}, SinkOptions{{pcm16.get()}});
    }

    void TearDown() override {
        // Undoes SetUp in reverse: the chain goes before the base class tears down.
        chain.reset();
        MediaTest::TearDown();
    }

    TestInPlaceFilter* Filter() { return chain->filter.Get(); }
    TestSinkPin* SinkPin() { return chain->sink->InputPin(); }

    FILTER_STATE State() {
        // Starts as running, so a GetState that wrote nothing would not pass for the stopped or
        // paused state the tests expect.
        FILTER_STATE state = State_Running;
        Filter()->GetState(0, &state);
        return state;
    }

    TypeRecord pcm16;
    std::unique_ptr<Chain> chain;
};

// Counts every pass-through object created.
int passThroughsCreated = 0;

// Has the signature of a class creator, so it can be registered in place of the real one; it
// counts the call and then creates the real object.
HRESULT CountingPassThruCreator(IUnknown* outer, REFIID iid, void** object) {
    ++passThroughsCreated;
    return SeekingPassThru::Create(outer, iid, object);
}

// A quality sink that counts the messages it receives.
class CountingQualitySink final : public IQualityControl {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The object lives on a test's stack, so the reference counts are constants and it never
    // deletes itself.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Notify(IBaseFilter* sender, Quality) override {
        lastSender = sender;
        ++messages;
        return S_OK;
    }
    HRESULT SetSink(IQualityControl*) override { return E_NOTIMPL; }
    int messages = 0;
    IBaseFilter* lastSender = nullptr;
};

}  // namespace

TEST_F(TransformFilterBaseTest, FindPinKnowsExactlyTheTwoIds) {
    struct Case {
        const char16_t* id;
        int index;
    };
    for (const Case& c : {Case{u"In", 0}, Case{u"Out", 1}, Case{u"in", -1}, Case{u"Input", -1}, Case{u"Output", -1},
                          Case{u"", -1}}) {
        // Starts as a valid pin, so the null check below proves that a failed search clears the
        // pointer.
        IPin* pin = Filter()->Input();
        const HRESULT result = Filter()->FindPin(c.id, &pin);
        if (c.index < 0) {
            EXPECT_EQ(result, VFW_E_NOT_FOUND) << std::string(c.id, c.id + std::char_traits<char16_t>::length(c.id));
            EXPECT_EQ(pin, nullptr);
            continue;
        }
        ASSERT_EQ(result, S_OK);
        EXPECT_EQ(pin, c.index == 0 ? Filter()->Input() : Filter()->Output());
        // A successful search hands out a reference, which the test has to give back.
        pin->Release();
    }
    EXPECT_EQ(Filter()->FindPin(u"In", nullptr), E_POINTER);
}

TEST_F(TransformFilterBaseTest, PausingWithTheInputUnconnectedEndsTheStreamDownstreamOncePerStop) {
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    // Each side is disconnected by its own call, leaving the filter with a connected output and no
    // input.
    ASSERT_EQ(chain->source->Output()->Disconnect(), S_OK);
    ASSERT_EQ(Filter()->Input()->Disconnect(), S_OK);
    // The sink counts an end of stream only while its pin allows streaming, so it is paused first.
    ASSERT_EQ(chain->sink->Pause(), S_OK);

    ASSERT_EQ(Filter()->Pause(), S_OK);
    EXPECT_EQ(SinkPin()->EndOfStreams(), 1);
    ASSERT_EQ(Filter()->Run(0), S_OK);
    // Returning from running to paused is not a new start, so the count stays at 1. Only the pause
    // after a stop raises it to 2.
    ASSERT_EQ(Filter()->Pause(), S_OK);
    EXPECT_EQ(SinkPin()->EndOfStreams(), 1);
    ASSERT_EQ(Filter()->Stop(), S_OK);
    ASSERT_EQ(Filter()->Pause(), S_OK);
    EXPECT_EQ(SinkPin()->EndOfStreams(), 2);
    EXPECT_EQ(Filter()->StreamingStartsCalls(), 0);
}

TEST_F(TransformFilterBaseTest, AFilterWithAnUnconnectedOutputStopsWithoutStreamingHooks) {
    ASSERT_EQ(chain->ConnectInput(), S_OK);
    ASSERT_EQ(Filter()->Pause(), S_OK);
    EXPECT_EQ(State(), State_Paused);
    ASSERT_EQ(Filter()->Stop(), S_OK);
    EXPECT_EQ(State(), State_Stopped);
    EXPECT_EQ(Filter()->StreamingStartsCalls(), 0);
    EXPECT_EQ(Filter()->StreamingStopsCalls(), 0);
}

// Four state changes make a single period: it begins on leaving the stopped state and ends on
// returning to it, so each hook runs once.
TEST_F(TransformFilterBaseTest, StreamingHooksRunOncePerStreamingPeriod) {
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    ASSERT_EQ(Filter()->Run(0), S_OK);
    ASSERT_EQ(Filter()->Pause(), S_OK);
    ASSERT_EQ(Filter()->Run(0), S_OK);
    ASSERT_EQ(Filter()->Stop(), S_OK);
    EXPECT_EQ(Filter()->StreamingStartsCalls(), 1);
    EXPECT_EQ(Filter()->StreamingStopsCalls(), 1);
}

TEST_F(TransformFilterBaseTest, AFailingStreamingStartLeavesTheFilterStopped) {
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    Filter()->SetStreamingStartsResult(E_OUTOFMEMORY);
    EXPECT_EQ(Filter()->Pause(), E_OUTOFMEMORY);
    EXPECT_EQ(State(), State_Stopped);
    // Run from the stopped state needs the same start, so it meets the same error and leaves the
    // state alone.
    EXPECT_EQ(Filter()->Run(0), E_OUTOFMEMORY);
    EXPECT_EQ(State(), State_Stopped);
}

TEST_F(TransformFilterBaseTest, AFailingStreamingStopLeavesTheStateButDeactivatesThePins) {
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    ASSERT_EQ(Filter()->Pause(), S_OK);
    Filter()->SetStreamingStopsResult(E_FAIL);
    EXPECT_EQ(Filter()->Stop(), E_FAIL);
    EXPECT_EQ(State(), State_Paused);
    // Though the state still says paused, asking for a buffer already reports an uncommitted
    // allocator. The second Stop, with the hook succeeding, then completes the change.
    EXPECT_EQ(chain->source->Deliver({{1}}), VFW_E_NOT_COMMITTED);
    Filter()->SetStreamingStopsResult(S_OK);
    EXPECT_EQ(Filter()->Stop(), S_OK);
    EXPECT_EQ(State(), State_Stopped);
}

TEST_F(TransformFilterBaseTest, ReceiveNeedsAConnectedOutput) {
    ASSERT_EQ(chain->ConnectInput(), S_OK);
    ASSERT_EQ(Filter()->Pause(), S_OK);
    // The source is paused too so that Deliver can obtain a buffer; the error then comes from the
    // filter's missing output connection.
    ASSERT_EQ(chain->source->Pause(), S_OK);
    EXPECT_EQ(chain->source->Deliver({{1}}), VFW_E_NOT_CONNECTED);
}

TEST_F(TransformFilterBaseTest, EndOfStreamDuringAFlushPassesNothing) {
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    ASSERT_EQ(chain->graph->PauseAll(), S_OK);
    ASSERT_EQ(Filter()->Input()->BeginFlush(), S_OK);
    EXPECT_EQ(SinkPin()->Flushes(), 1);
    // S_FALSE means the call was ignored, and the sink's count stays at 0. After EndFlush the same
    // call goes through and the count becomes 1.
    EXPECT_EQ(Filter()->Input()->EndOfStream(), S_FALSE);
    EXPECT_EQ(SinkPin()->EndOfStreams(), 0);
    ASSERT_EQ(Filter()->Input()->EndFlush(), S_OK);
    EXPECT_EQ(Filter()->Input()->EndOfStream(), S_OK);
    EXPECT_EQ(SinkPin()->EndOfStreams(), 1);
}

TEST_F(TransformFilterBaseTest, FlushingAnUnconnectedFilterFails) {
    EXPECT_EQ(Filter()->Input()->BeginFlush(), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(Filter()->Input()->EndFlush(), VFW_E_NOT_CONNECTED);
    // Connecting the input alone changes nothing, because a flush needs an output to travel
    // through.
    ASSERT_EQ(chain->ConnectInput(), S_OK);
    EXPECT_EQ(Filter()->Input()->BeginFlush(), VFW_E_NOT_CONNECTED);
}

TEST_F(TransformFilterBaseTest, AFlushReleasesADeliveryBlockedDownstream) {
    Watchdog watchdog(std::chrono::seconds(60), "flush during a blocked delivery");
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    ASSERT_EQ(chain->graph->RunAll(), S_OK);
    SinkPin()->HoldDeliveries();
    // Deliver blocks inside the sink's Receive, so it needs a thread of its own while the test
    // thread starts the flush.
    auto delivery = std::async(std::launch::async, [this] { return chain->source->Deliver({{1, 2, 3}}); });
    ASSERT_TRUE(SinkPin()->WaitForHeldDelivery());

    // Takes only the filter lock, while the blocked delivery holds the receive lock.
    ASSERT_EQ(Filter()->Input()->BeginFlush(), S_OK);
    // The first sample was accepted before the flush, so its delivery still reports S_OK. The
    // second meets the flush and gets S_FALSE, and the third passes after EndFlush, which makes
    // two received. It does not block, because the flush also ended the hold.
    EXPECT_EQ(delivery.get(), S_OK);
    EXPECT_EQ(chain->source->Deliver({{4}}), S_FALSE);
    ASSERT_EQ(Filter()->Input()->EndFlush(), S_OK);
    EXPECT_EQ(chain->source->Deliver({{5}}), S_OK);
    EXPECT_EQ(SinkPin()->ReceivedCount(), 2);
}

TEST_F(TransformFilterBaseTest, StopWaitsForTheSampleInProgress) {
    Watchdog watchdog(std::chrono::seconds(60), "stop during a blocked delivery");
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    ASSERT_EQ(chain->graph->RunAll(), S_OK);
    SinkPin()->HoldDeliveries();
    auto delivery = std::async(std::launch::async, [this] { return chain->source->Deliver({{1}}); });
    ASSERT_TRUE(SinkPin()->WaitForHeldDelivery());

    auto stop = std::async(std::launch::async, [this] { return Filter()->Stop(); });
    // Stop must still be waiting after 200 ms, because the sink is holding the delivery that the
    // filter is in the middle of.
    EXPECT_EQ(stop.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // Called on the sink's pin directly, so the filter itself never flushes. This only frees the
    // held delivery, after which Stop can finish.
    ASSERT_EQ(SinkPin()->BeginFlush(), S_OK);
    EXPECT_EQ(stop.get(), S_OK);
    EXPECT_EQ(delivery.get(), S_OK);
    EXPECT_EQ(State(), State_Stopped);
}

TEST_F(TransformFilterBaseTest, TheOutputPinMakesOneSeekingPassThrough) {
    // The counter is global and outlives a test, so it is reset before the counting creator is
    // registered.
    passThroughsCreated = 0;
    CoRegisterClassCreator(CLSID_SeekingPassThru, &CountingPassThruCreator);
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IMediaSeeking> again;
    ComPtr<IMediaPosition> position;
    ASSERT_EQ(Filter()->Output()->QueryInterface(IID_IMediaSeeking, seeking.PutVoid()), S_OK);
    ASSERT_EQ(Filter()->Output()->QueryInterface(IID_IMediaSeeking, again.PutVoid()), S_OK);
    ASSERT_EQ(Filter()->Output()->QueryInterface(IID_IMediaPosition, position.PutVoid()), S_OK);
    // Three requests for two different interfaces create one object, which the pin keeps and
    // reuses.
    EXPECT_EQ(passThroughsCreated, 1);
    EXPECT_EQ(seeking.Get(), again.Get());
    // Aggregated: the pass-through answers for the pin.
    ComPtr<IPin> pin;
    ASSERT_EQ(position->QueryInterface(IID_IPin, pin.PutVoid()), S_OK);
    EXPECT_EQ(pin.Get(), Filter()->Output());
    // Starts non-null, so the last check proves that the refused request cleared it. Only the
    // output pin offers seeking.
    void* none = &none;
    EXPECT_EQ(Filter()->Input()->QueryInterface(IID_IMediaSeeking, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

// Goes through the three destinations in reverse: with no connection and no sink the message has
// nowhere to go, with a connection it reaches the source, and with a sink set it goes there
// instead.
TEST_F(TransformFilterBaseTest, QualityGoesToTheSinkElseUpstreamElseNowhere) {
    const Quality quality{Flood, 1200, -50, 1000};
    ComPtr<IQualityControl> output;
    ASSERT_EQ(Filter()->Output()->QueryInterface(IID_IQualityControl, output.PutVoid()), S_OK);
    EXPECT_EQ(output->Notify(chain->sink->FilterInterface(), quality), VFW_E_NOT_FOUND);

    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    EXPECT_EQ(SinkPin()->SendQuality(quality), S_OK);
    EXPECT_EQ(chain->source->OutputPin()->QualityMessages(), 1);

    CountingQualitySink qualitySink;
    ComPtr<IQualityControl> input;
    ASSERT_EQ(Filter()->Input()->QueryInterface(IID_IQualityControl, input.PutVoid()), S_OK);
    ASSERT_EQ(input->SetSink(&qualitySink), S_OK);
    EXPECT_EQ(SinkPin()->SendQuality(quality), S_OK);
    EXPECT_EQ(qualitySink.messages, 1);
    // The filter passes the message on under its own name, not that of the test sink that sent it.
    EXPECT_EQ(qualitySink.lastSender, Filter()->FilterInterface());
    // Still 1 from the earlier message: one that reaches the quality sink is not sent upstream as
    // well.
    EXPECT_EQ(chain->source->OutputPin()->QualityMessages(), 1);
}
