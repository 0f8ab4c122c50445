/*
 * Tests how an input pin receives samples, by connecting a source directly to a sink and reading
 * what the sink's pin recorded. A sample gets through when the sink is paused or running, no flush
 * is under way and no earlier type change was refused. A refused type change blocks the stream
 * until a flush or a stop. The remaining tests cover the pin's allocator from creation to
 * decommit, and some of them use a sink with no graph or connection.
 */
#include <gtest/gtest.h>

#include "platform/com/com_ptr.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/dshow/wave_format.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/plain_sample.h"
#include "tests/framework/support/test_chain.h"

namespace {

// A source connected straight to a sink's input pin, both in one graph.
class InputPinBaseTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        pcm16 = AudioType(WAVE_FORMAT_PCM, 16);
        pcm8 = AudioType(WAVE_FORMAT_PCM, 8);
    }

    // May be called again within a test, after resetting the graph, to start a round with new
    // filters.
    void Build(bool plainSamples = false) {
        graph = TestGraph::Create();
        SourceOptions sourceOptions{{pcm16.get()}};
        sourceOptions.plainSamples = plainSamples;
        source = ComPtr<TestSource>::Adopt(TestSource::Create(sourceOptions));
        // The sink accepts 16-bit PCM alone, which makes the 8-bit record the type that later
        // tests expect to be refused.
        sink = ComPtr<TestSink>::Adopt(TestSink::Create({{pcm16.get()}}));
        graph->AddFilter(source.Get(), u"Source");
        graph->AddFilter(sink.Get(), u"Sink");
        ASSERT_EQ(graph->ConnectDirect(source->Output(), sink->Input(), nullptr), S_OK);
    }

    void TearDown() override {
        graph.Reset();
        MediaTest::TearDown();
    }

    TestSinkPin* Pin() { return sink->InputPin(); }

    TypeRecord pcm16, pcm8;
    ComPtr<TestGraph> graph;
    ComPtr<TestSource> source;
    ComPtr<TestSink> sink;
};

}  // namespace

TEST_F(InputPinBaseTest, ReceiveWhileStoppedIsTheWrongState) {
    Build();
    // Pausing the source alone lets it obtain a buffer, so the refusal comes from the sink, which
    // is still stopped.
    ASSERT_EQ(source->Pause(), S_OK);
    EXPECT_EQ(source->Deliver({{1}}), VFW_E_WRONG_STATE);
    EXPECT_EQ(Pin()->ReceivedCount(), 0);
}

TEST_F(InputPinBaseTest, ReceiveWhileFlushingIsRefusedWithoutLookingAtTheSample) {
    Build();
    ASSERT_EQ(graph->PauseAll(), S_OK);
    SampleContent first{{1}};
    first.start = 100;
    first.stop = 200;
    ASSERT_EQ(source->Deliver(first), S_OK);
    ASSERT_EQ(Pin()->BeginFlush(), S_OK);
    SampleContent second{{2}};
    second.start = 300;
    second.stop = 400;
    // S_FALSE is a success code, so the source learns that the sample was not wanted without
    // seeing a failure.
    EXPECT_EQ(source->Deliver(second), S_FALSE);
    // The pin keeps the properties of the last sample it examined. The start time is still 100, so
    // the sample starting at 300 was turned away before being read.
    EXPECT_EQ(Pin()->SampleProps().tStart, 100);
    ASSERT_EQ(Pin()->EndFlush(), S_OK);
    EXPECT_EQ(source->Deliver(second), S_OK);
    EXPECT_EQ(Pin()->SampleProps().tStart, 300);
}

TEST_F(InputPinBaseTest, CapturesTheFlagsOfEverySampleKind) {
    struct Case {
        const char* name;
        bool withTimes, syncPoint, discontinuity, preroll, newType;
        // Expected sum of the sample flags: times give 0x110, one bit each for start and stop, and
        // a sync point adds 0x1 to make 0x111.
        DWORD flags;
    };
    const Case cases[] = {
        {"time and sync point", true, true, false, false, false, 0x111},
        {"time only", true, false, false, false, false, 0x110},
        {"discontinuity", false, false, true, false, false, 0x4},
        {"preroll", false, false, false, true, false, 0x2},
        {"new type", false, false, false, false, true, 0x8},
    };
    // Plain samples are read method by method and the others through IMediaSample2 in one call;
    // both routes must give the same flags.
    for (const bool plain : {true, false}) {
        Build(plain);
        ASSERT_EQ(graph->PauseAll(), S_OK);
        for (const Case& c : cases) {
            SampleContent content{{9, 8, 7}};
            content.withTimes = c.withTimes;
            content.start = 10;
            content.stop = 20;
            content.syncPoint = c.syncPoint;
            content.discontinuity = c.discontinuity;
            content.preroll = c.preroll;
            // The announced type equals the connected one, so the sink accepts it and the case
            // tests the flag, not a refusal.
            content.newType = c.newType ? pcm16.get() : nullptr;
            ASSERT_EQ(source->Deliver(content), S_OK) << c.name;
            const auto received = Pin()->TakeSamples();
            ASSERT_EQ(received.size(), 1u);
            const ReceivedSample& sample = received[0];
            EXPECT_EQ(sample.hasSample2, !plain);
            EXPECT_EQ(sample.props.dwSampleFlags, c.flags) << c.name << (plain ? " (plain)" : "");
            EXPECT_EQ(sample.props.dwStreamId, AM_STREAM_MEDIA);
            EXPECT_EQ(sample.props.lActual, 3);
            EXPECT_EQ(sample.props.cbBuffer, 256);
            EXPECT_EQ(sample.props.pbBuffer, sample.buffer);
            // Start and stop are set on the content in each case, but they are compared just where
            // the sample was told to carry them.
            if (c.withTimes) {
                EXPECT_EQ(sample.props.tStart, 10);
                EXPECT_EQ(sample.props.tStop, 20);
            }
            // Holds in both directions: a type is present and equal when one was announced, and
            // absent when none was.
            EXPECT_EQ(sample.type != nullptr && SameType(*sample.type, *pcm16), c.newType) << c.name;
        }
        graph.Reset();
    }
}

TEST_F(InputPinBaseTest, ARefusedTypeChangeEndsTheStreamUntilFlushOrStop) {
    for (const bool recoverByFlush : {true, false}) {
        Build();
        ASSERT_EQ(graph->PauseAll(), S_OK);
        SampleContent changed{{1}};
        // The sink does not list 8-bit PCM, so its pin has to refuse the change.
        changed.newType = pcm8.get();
        EXPECT_EQ(source->Deliver(changed), VFW_E_INVALIDMEDIATYPE);
        const auto aborts = graph->EventsWithCode(EC_ERRORABORT);
        ASSERT_EQ(aborts.size(), 1u);
        // The event and the return value carry different codes: the graph gets
        // VFW_E_TYPE_NOT_ACCEPTED, the source VFW_E_INVALIDMEDIATYPE.
        EXPECT_EQ(aborts[0].param1, VFW_E_TYPE_NOT_ACCEPTED);
        EXPECT_EQ(aborts[0].param2, 0);
        // This sample announces no new type, yet it is refused because the pin remembers the
        // earlier error. The pin's own type stays 16-bit throughout.
        EXPECT_EQ(source->Deliver({{2}}), VFW_E_RUNTIME_ERROR);
        EXPECT_TRUE(SameType(Pin()->MediaType(), *pcm16));

        if (recoverByFlush) {
            // Either a complete flush or a stop and restart clears the remembered error.
            ASSERT_EQ(Pin()->BeginFlush(), S_OK);
            ASSERT_EQ(Pin()->EndFlush(), S_OK);
        } else {
            ASSERT_EQ(graph->StopAll(), S_OK);
            ASSERT_EQ(graph->PauseAll(), S_OK);
        }
        EXPECT_EQ(source->Deliver({{3}}), S_OK);
        // The refused samples were not counted, so the third one is the first to arrive.
        EXPECT_EQ(Pin()->ReceivedCount(), 1);
        graph.Reset();
    }
}

TEST_F(InputPinBaseTest, APlainSampleClaimingATypeItDoesNotGiveIsRefused) {
    Build();
    ASSERT_EQ(graph->PauseAll(), S_OK);
    ComPtr<IMediaSample> real;
    ASSERT_EQ(source->OutputPin()->GetOutputBuffer(real.Put(), nullptr, nullptr, 0), S_OK);
    // Wraps a genuine buffer, so the one thing wrong with the sample is that it reports a type
    // change without supplying a type. The pin treats it like a refused type: one abort event,
    // then a blocked stream.
    auto broken = ComPtr<IMediaSample>::Adopt(PlainSample::WrapClaimingEmptyType(real.Get()));
    EXPECT_EQ(Pin()->Receive(broken.Get()), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(graph->EventsWithCode(EC_ERRORABORT).size(), 1u);
    EXPECT_EQ(source->Deliver({{1}}), VFW_E_RUNTIME_ERROR);
}

TEST_F(InputPinBaseTest, ReceiveMultipleStopsAtTheFirstRefusedSample) {
    Build();
    ASSERT_EQ(graph->PauseAll(), S_OK);
    ComPtr<IMediaSample> samples[3];
    // All three buffers are held at once, so the source's allocator needs at least three;
    // otherwise the last request would wait.
    for (auto& sample : samples) ASSERT_EQ(source->OutputPin()->GetOutputBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);
    ASSERT_EQ(samples[1]->SetMediaType(pcm8.get()), S_OK);
    IMediaSample* list[3] = {samples[0].Get(), samples[1].Get(), samples[2].Get()};
    // Starts at -1 to show that the count is written even when the call fails.
    LONG processed = -1;
    EXPECT_EQ(Pin()->ReceiveMultiple(list, 3, &processed), VFW_E_INVALIDMEDIATYPE);
    // Counts the samples accepted before the refused one; the third sample is not taken.
    EXPECT_EQ(processed, 1);
    // An empty list succeeds even though the pin still remembers the refused type, because no
    // sample is examined.
    EXPECT_EQ(Pin()->ReceiveMultiple(list, 0, &processed), S_OK);
    EXPECT_EQ(processed, 0);
    EXPECT_EQ(Pin()->ReceiveMultiple(nullptr, 1, &processed), E_POINTER);
}

TEST_F(InputPinBaseTest, GetAllocatorCreatesOneAllocatorOnce) {
    auto lonely = ComPtr<TestSink>::Adopt(TestSink::Create({{pcm16.get()}}));
    ComPtr<IMemAllocator> first;
    ComPtr<IMemAllocator> second;
    // The sink has no connection, so the pin has to create an allocator itself. It keeps that one,
    // and the second call returns the same object.
    ASSERT_EQ(lonely->InputPin()->GetAllocator(first.Put()), S_OK);
    ASSERT_EQ(lonely->InputPin()->GetAllocator(second.Put()), S_OK);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first.Get(), lonely->InputPin()->Allocator());
    EXPECT_EQ(lonely->InputPin()->GetAllocator(nullptr), E_POINTER);
}

TEST_F(InputPinBaseTest, NotifyAllocatorKeepsItsOwnReference) {
    auto lonely = ComPtr<TestSink>::Adopt(TestSink::Create({{pcm16.get()}}));
    ComPtr<IMemAllocator> allocator;
    ASSERT_EQ(NewMemoryAllocator(allocator.Put()), S_OK);
    EXPECT_EQ(lonely->InputPin()->NotifyAllocator(nullptr, FALSE), E_POINTER);
    ASSERT_EQ(lonely->InputPin()->NotifyAllocator(allocator.Get(), TRUE), S_OK);
    // The three references are the test's pointer, the pin's own and the one just added, which the
    // next line gives back.
    EXPECT_EQ(allocator->AddRef(), 3u);
    allocator->Release();
}

TEST_F(InputPinBaseTest, DeactivateWithoutAnAllocatorFails) {
    auto lonely = ComPtr<TestSink>::Adopt(TestSink::Create({{pcm16.get()}}));
    // No allocator was requested or announced for this pin, so it has none to decommit.
    EXPECT_EQ(lonely->InputPin()->Deactivate(), VFW_E_NO_ALLOCATOR);
}

TEST_F(InputPinBaseTest, DisconnectDecommitsAndDropsTheAllocator) {
    Build();
    // Takes a reference of its own, so the allocator can still be examined after the pin lets go
    // of it.
    ComPtr<IMemAllocator> allocator = ComPtr<IMemAllocator>::Share(Pin()->Allocator());
    ASSERT_TRUE(allocator);
    ASSERT_EQ(graph->PauseAll(), S_OK);
    ASSERT_EQ(graph->StopAll(), S_OK);
    // Stopping has ended streaming, so the allocator is committed again by hand. The failing
    // GetBuffer below then shows that Disconnect itself decommitted it.
    ASSERT_EQ(allocator->Commit(), S_OK);
    ASSERT_EQ(Pin()->Disconnect(), S_OK);
    EXPECT_EQ(Pin()->Allocator(), nullptr);
    ComPtr<IMediaSample> sample;
    EXPECT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
}

TEST_F(InputPinBaseTest, QualityMessagesSentToAnInputPinAreDropped) {
    Build();
    const Quality quality{Famine, 900, 10, 0};
    EXPECT_EQ(Pin()->Notify(nullptr, quality), E_POINTER);
    // With a valid sender the message is accepted and goes no further: the source's output pin
    // counts none. A null sender is refused.
    EXPECT_EQ(Pin()->Notify(source->FilterInterface(), quality), S_OK);
    EXPECT_EQ(source->OutputPin()->QualityMessages(), 0);
}

TEST_F(InputPinBaseTest, ReceiveCanBlockWithoutConnectedOutputs) {
    Build();
    // S_OK means that Receive may block. The sink and the filter with an unconnected output both
    // answer this way, having no downstream pin to ask.
    EXPECT_EQ(Pin()->ReceiveCanBlock(), S_OK);
    auto filter = ComPtr<TestInPlaceFilter>::Adopt(TestInPlaceFilter::Create());
    ComPtr<IMemInputPin> input;
    ASSERT_EQ(filter->Input()->QueryInterface(IID_IMemInputPin, input.PutVoid()), S_OK);
    EXPECT_EQ(input->ReceiveCanBlock(), S_OK);
}
