/*
 * Tests a filter that alters samples in place, from pin lookup and type agreement to streaming
 * between a source and a sink. What happens to a sample depends on the allocators: with writable
 * upstream buffers, or a filter that changes nothing, both sides share one allocator and the same
 * buffer travels through. With read-only buffers and a modifying filter, the output pin uses its
 * own allocator and each sample is copied before it is changed. Tests connect the input first,
 * then the output, then run the graph. They compare buffers the source delivered, buffers the
 * filter modified, samples the sink kept and events the graph recorded.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/in_place_input_pin.h"
#include "framework/in_place_output_pin.h"
#include "platform/com/com_ptr.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/dshow/wave_format.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/test_chain.h"

namespace {

class InPlaceTransformFilterTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        pcm16 = AudioType(WAVE_FORMAT_PCM, 16);
        pcm8 = AudioType(WAVE_FORMAT_PCM, 8);
    }

    // Lets go of the chain before the base class tears down, so the fixture holds no filter by
    // then.
    void TearDown() override {
        chain.reset();
        MediaTest::TearDown();
    }

    // Source offering 16-bit then 8-bit PCM, sink accepting both.
    void Build(SourceOptions sourceOptions = {}, SinkOptions sinkOptions = {}, bool modifiesData = true) {
        // Replaces whatever type lists the caller put in the options; tests that need other lists
        // build their Chain directly.
        sourceOptions.types = {pcm16.get(), pcm8.get()};
        sinkOptions.types = {pcm16.get(), pcm8.get()};
        chain = std::make_unique<Chain>(sourceOptions, sinkOptions, modifiesData);
    }

    void BuildConnectedAndRunning(SourceOptions sourceOptions = {}, SinkOptions sinkOptions = {},
                                  bool modifiesData = true) {
        // The ASSERT macros below need a void function, and a failed one leaves just this helper,
        // not the calling test.
        Build(sourceOptions, sinkOptions, modifiesData);
        ASSERT_EQ(chain->ConnectBoth(), S_OK);
        ASSERT_EQ(chain->graph->RunAll(), S_OK);
    }

    TestInPlaceFilter* Filter() { return chain->filter.Get(); }
    InPlaceInputPin* InputPin() { return Filter()->InPlaceInput(); }
    InPlaceOutputPin* OutputPin() { return Filter()->InPlaceOutput(); }
    TestSinkPin* SinkPin() { return chain->sink->InputPin(); }

    // Mirrors the change the test filter makes, on a copy of the data: {0, 7, 254} becomes {1, 8,
    // 255}. A byte of 255 would wrap to 0.
    static std::vector<BYTE> PlusOne(std::vector<BYTE> data) {
        for (BYTE& b : data) ++b;
        return data;
    }

    // Options carry raw pointers into these records, so SetUp fills them before a chain is built.
    // Being declared ahead of the chain, they are also destroyed after it.
    TypeRecord pcm16, pcm8;
    std::unique_ptr<Chain> chain;
};

// Building a string from a null pointer is undefined, so null becomes a readable text that makes
// the comparison fail instead.
std::u16string Text(LPCWSTR text) { return text == nullptr ? u"(null)" : std::u16string(text); }

}  // namespace

TEST_F(InPlaceTransformFilterTest, TheFirstPinLookupCreatesBothPins) {
    auto filter = ComPtr<TestInPlaceFilter>::Adopt(TestInPlaceFilter::Create());
    // Indexes run from 0 for the input to 1 for the output. Both 2 and -1 give null rather than a
    // pin.
    EXPECT_EQ(filter->PinAt(2), nullptr);
    PinBase* output = filter->PinAt(1);
    ASSERT_NE(output, nullptr);
    // The cast brings the pointer to the same base type as OutputPin's result, so both sides
    // compare as the same object.
    EXPECT_EQ(static_cast<TransformOutputPinBase*>(output), filter->OutputPin());
    EXPECT_NE(filter->InputPin(), nullptr);
    EXPECT_EQ(filter->PinAt(-1), nullptr);
}

TEST_F(InPlaceTransformFilterTest, PinsHaveTheirNamesIdsAndDirections) {
    auto filter = ComPtr<TestInPlaceFilter>::Adopt(TestInPlaceFilter::Create());
    struct Case {
        IPin* pin;
        // The name is for display and the id is for lookup. They differ on purpose, so FindPin
        // below succeeds by the id "In" and not by the name "Input".
        const char16_t* name;
        const char16_t* id;
        PIN_DIRECTION direction;
    };
    for (const Case& c : {Case{filter->Input(), u"Input", u"In", PINDIR_INPUT},
                          Case{filter->Output(), u"Output", u"Out", PINDIR_OUTPUT}}) {
        PIN_INFO info;
        ASSERT_EQ(c.pin->QueryPinInfo(&info), S_OK);
        EXPECT_EQ(Text(info.achName), c.name);
        EXPECT_EQ(info.dir, c.direction);
        // QueryPinInfo adds a reference to the owning filter, which has to be released here.
        info.pFilter->Release();
        LPWSTR id = nullptr;
        ASSERT_EQ(c.pin->QueryId(&id), S_OK);
        EXPECT_EQ(Text(id), c.id);
        // QueryId returns a string in COM task memory that the caller frees.
        CoTaskMemFree(id);
        IPin* found = nullptr;
        ASSERT_EQ(filter->FindPin(c.id, &found), S_OK);
        EXPECT_EQ(found, c.pin);
        found->Release();
    }
}

TEST_F(InPlaceTransformFilterTest, ConnectingOutsideAGraphFails) {
    auto source = ComPtr<TestSource>::Adopt(TestSource::Create({{pcm16.get()}}));
    auto filter = ComPtr<TestInPlaceFilter>::Adopt(TestInPlaceFilter::Create());
    // Neither filter was added to a graph. The attempt must also leave no half-made connection
    // behind, so both pins are asked for their peer afterwards.
    EXPECT_EQ(source->Output()->Connect(filter->Input(), nullptr), VFW_E_NOT_IN_GRAPH);
    ComPtr<IPin> peer;
    EXPECT_EQ(filter->Input()->ConnectedTo(peer.Put()), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(source->Output()->ConnectedTo(peer.Put()), VFW_E_NOT_CONNECTED);
}

TEST_F(InPlaceTransformFilterTest, TheOutputConnectsOnlyAfterTheInput) {
    Build();
    // The input has no connection yet, so the output refuses and no type or allocator is agreed.
    EXPECT_EQ(chain->ConnectOutput(), E_UNEXPECTED);
}

TEST_F(InPlaceTransformFilterTest, EachPinOffersTheTypesOfThePinBeyondTheOtherSide) {
    Build();
    ComPtr<IEnumMediaTypes> types;
    // The filter has no type list of its own, so an enumeration fails until the pin on the
    // opposite side has a peer whose types can be passed on.
    EXPECT_EQ(Filter()->Input()->EnumMediaTypes(types.Put()), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(Filter()->Output()->EnumMediaTypes(types.Put()), VFW_E_NOT_CONNECTED);
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    ASSERT_EQ(Filter()->Output()->EnumMediaTypes(types.Put()), S_OK);
    AM_MEDIA_TYPE* offered[2] = {nullptr, nullptr};
    ULONG fetched = 0;
    ASSERT_EQ(types->Next(2, offered, &fetched), S_OK);
    EXPECT_TRUE(SameType(*offered[0], *pcm16));
    EXPECT_TRUE(SameType(*offered[1], *pcm8));
    // Next hands out types in task memory, so the test frees each one.
    DestroyTaskType(offered[0]);
    DestroyTaskType(offered[1]);
    EXPECT_EQ(Filter()->Input()->EnumMediaTypes(types.Put()), S_OK);
}

TEST_F(InPlaceTransformFilterTest, ConnectingTheOutputReconnectsTheInputWithTheOutputType) {
    // The input takes the source's first type; the output takes the sink's only type,
    // which the input is then reconnected with.
    chain = std::make_unique<Chain>(SourceOptions{{pcm16.get(), pcm8.get()}}, SinkOptions{{pcm8.get()}});
    ASSERT_EQ(chain->ConnectInput(), S_OK);
    EXPECT_TRUE(SameType(InputPin()->MediaType(), *pcm16));
    // Connecting the input alone asks nothing of the graph; the reconnection comes with the
    // output.
    EXPECT_TRUE(chain->graph->Reconnections().empty());

    ASSERT_EQ(chain->ConnectOutput(), S_OK);
    const auto reconnections = chain->graph->Reconnections();
    ASSERT_EQ(reconnections.size(), 1u);
    EXPECT_EQ(reconnections[0].pin, Filter()->Input());
    // This graph offers the second interface, so the request carries the type. Without it the type
    // would be dropped and the source's first choice, 16-bit, could come back.
    EXPECT_TRUE(reconnections[0].withType);
    EXPECT_EQ(reconnections[0].result, S_OK);
    EXPECT_TRUE(SameType(OutputPin()->MediaType(), *pcm8));
    EXPECT_TRUE(SameType(InputPin()->MediaType(), *pcm8));
}

TEST_F(InPlaceTransformFilterTest, AWritableUpstreamAllocatorIsSharedAndSamplesAreModifiedInPlace) {
    BuildConnectedAndRunning();
    ASSERT_NE(InputPin()->Allocator(), nullptr);
    EXPECT_FALSE(Filter()->AllocatorsDiffer());
    EXPECT_EQ(OutputPin()->Allocator(), SinkPin()->Allocator());
    EXPECT_FALSE(SinkPin()->LastNotifiedReadOnly());

    // Each round sends a different first byte, so the three samples can be told apart and their
    // order checked.
    for (BYTE round = 0; round < 3; ++round) ASSERT_EQ(chain->source->Deliver({{round, 7, 254}}), S_OK);
    const auto received = SinkPin()->TakeSamples();
    const auto delivered = chain->source->DeliveredBuffers();
    ASSERT_EQ(received.size(), 3u);
    for (size_t i = 0; i < received.size(); ++i) {
        // The same address at source and sink proves that no copy was made, while the data below
        // shows that the bytes did change.
        EXPECT_EQ(received[i].buffer, delivered[i]);
        EXPECT_EQ(received[i].data, PlusOne({static_cast<BYTE>(i), 7, 254}));
    }
    // Equal lists mean the filter changed exactly the buffers the source sent, in the order they
    // were sent.
    EXPECT_EQ(Filter()->ModifiedBuffers(), delivered);
}

TEST_F(InPlaceTransformFilterTest, AReadOnlyUpstreamIsCopiedWithEverythingItCarries) {
    struct Case {
        const char* name;
        // A plain sample offers IMediaSample but not IMediaSample2, so its properties have to be
        // read or written one method at a time. The four cases cover both routes on both sides.
        bool plainUpstream;
        bool plainDownstream;
    };
    for (const Case& c : {Case{"second interface on both sides", false, false}, Case{"plain upstream", true, false},
                          Case{"plain downstream", false, true}, Case{"plain on both sides", true, true}}) {
        SCOPED_TRACE(c.name);
        SourceOptions sourceOptions;
        sourceOptions.readOnly = true;
        sourceOptions.plainSamples = c.plainUpstream;
        SinkOptions sinkOptions;
        sinkOptions.plainAllocator = c.plainDownstream;
        BuildConnectedAndRunning(sourceOptions, sinkOptions);
        ASSERT_TRUE(Filter()->AllocatorsDiffer());
        EXPECT_EQ(SinkPin()->LastNotified(), OutputPin()->Allocator());
        EXPECT_FALSE(SinkPin()->LastNotifiedReadOnly());
        ALLOCATOR_PROPERTIES upstream{};
        ALLOCATOR_PROPERTIES downstream{};
        ASSERT_EQ(InputPin()->Allocator()->GetProperties(&upstream), S_OK);
        ASSERT_EQ(OutputPin()->Allocator()->GetProperties(&downstream), S_OK);
        // A copy must fit whatever arrives, so the output's buffers may not be fewer, smaller or
        // less strictly aligned than the input's.
        EXPECT_GE(downstream.cBuffers, upstream.cBuffers);
        EXPECT_GE(downstream.cbBuffer, upstream.cbBuffer);
        EXPECT_GE(downstream.cbAlign, upstream.cbAlign);

        SampleContent content{{10, 20, 30, 40, 50}};
        content.start = 1000;
        content.stop = 2000;
        content.withMediaTimes = true;
        content.mediaStart = 44;
        content.mediaStop = 88;
        content.syncPoint = true;
        content.discontinuity = true;
        content.preroll = true;
        ASSERT_EQ(chain->source->Deliver(content), S_OK);
        const auto received = SinkPin()->TakeSamples();
        ASSERT_EQ(received.size(), 1u);
        const ReceivedSample& copy = received[0];
        EXPECT_NE(copy.buffer, chain->source->DeliveredBuffers()[0]);
        // The change is made to the copy; the source's read-only buffer is not among those the
        // filter modified.
        EXPECT_EQ(Filter()->ModifiedBuffers()[0], copy.buffer);
        EXPECT_EQ(copy.data, PlusOne(content.data));
        // Whether the sink sees the second interface depends on the downstream allocator alone,
        // since the copy lives in one of its buffers.
        EXPECT_EQ(copy.hasSample2, !c.plainDownstream);
        // A sync point arrives as the splice-point flag, and start and stop times each add a flag
        // of their own.
        EXPECT_EQ(copy.props.dwSampleFlags, AM_SAMPLE_SPLICEPOINT | AM_SAMPLE_PREROLL | AM_SAMPLE_DATADISCONTINUITY |
                                                AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
        EXPECT_EQ(copy.props.tStart, 1000);
        EXPECT_EQ(copy.props.tStop, 2000);
        EXPECT_EQ(copy.mediaTimeResult, S_OK);
        EXPECT_EQ(copy.mediaStart, 44);
        EXPECT_EQ(copy.mediaStop, 88);
        // Drops this round's filters before the next round builds its own, so two chains never
        // exist at once.
        chain.reset();
    }
}

TEST_F(InPlaceTransformFilterTest, AReadOnlyUpstreamIsSharedWhenTheFilterChangesNothing) {
    SourceOptions sourceOptions;
    sourceOptions.readOnly = true;
    // The last argument says the filter changes no data, so read-only buffers can pass straight
    // through. The sink is then told that they are read-only.
    BuildConnectedAndRunning(sourceOptions, {}, false);
    EXPECT_FALSE(Filter()->AllocatorsDiffer());
    EXPECT_TRUE(SinkPin()->LastNotifiedReadOnly());
    ASSERT_EQ(chain->source->Deliver({{1}}), S_OK);
    EXPECT_EQ(SinkPin()->TakeSamples()[0].buffer, chain->source->DeliveredBuffers()[0]);
}

TEST_F(InPlaceTransformFilterTest, TheOutputsOwnAllocatorCannotBeNotifiedReadOnly) {
    Build();
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    ComPtr<IMemInputPin> input;
    ASSERT_EQ(Filter()->Input()->QueryInterface(IID_IMemInputPin, input.PutVoid()), S_OK);
    // A modifying filter copies read-only input into its output's allocator, so that same
    // allocator cannot also be the read-only source. The refused call leaves the existing sharing
    // as it was.
    EXPECT_EQ(input->NotifyAllocator(OutputPin()->Allocator(), TRUE), E_FAIL);
    EXPECT_FALSE(Filter()->AllocatorsDiffer());
    EXPECT_EQ(input->NotifyAllocator(nullptr, FALSE), E_POINTER);
}

TEST_F(InPlaceTransformFilterTest, ASampleOfAnotherStreamPassesUnmodified) {
    BuildConnectedAndRunning();
    ComPtr<IMediaSample> sample;
    ASSERT_EQ(chain->source->OutputPin()->GetOutputBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    buffer[0] = 5;
    ASSERT_EQ(sample->SetActualDataLength(1), S_OK);
    ComPtr<IMediaSample2> sample2;
    ASSERT_EQ(sample.As(IID_IMediaSample2, &sample2), S_OK);
    AM_SAMPLE2_PROPERTIES props{};
    // Reads all properties first and changes one, so the write below sets the stream id and hands
    // back the other fields as they were.
    ASSERT_EQ(sample2->GetProperties(sizeof props, reinterpret_cast<BYTE*>(&props)), S_OK);
    props.dwStreamId = 1;
    ASSERT_EQ(sample2->SetProperties(sizeof props, reinterpret_cast<const BYTE*>(&props)), S_OK);
    ASSERT_EQ(chain->source->OutputPin()->PassSample(sample.Get()), S_OK);
    EXPECT_TRUE(Filter()->ModifiedBuffers().empty());
    const auto received = SinkPin()->TakeSamples();
    ASSERT_EQ(received.size(), 1u);
    // The byte stays 5; a sample treated as media data would have arrived as 6.
    EXPECT_EQ(received[0].data, std::vector<BYTE>{5});
    EXPECT_EQ(received[0].props.dwStreamId, 1u);
}

TEST_F(InPlaceTransformFilterTest, SkippedSamplesRaiseOneQualityChangeAndMarkTheNextCopy) {
    SourceOptions sourceOptions;
    sourceOptions.readOnly = true;
    SinkOptions sinkOptions;
    sinkOptions.plainAllocator = true;
    BuildConnectedAndRunning(sourceOptions, sinkOptions);
    // S_FALSE from the modification means the sample is to be dropped. The source still gets S_OK,
    // because a dropped sample is not a failure upstream.
    Filter()->QueueModifyResults({S_FALSE, S_FALSE});
    EXPECT_EQ(chain->source->Deliver({{1}}), S_OK);
    EXPECT_EQ(chain->source->Deliver({{2}}), S_OK);
    // Two samples were dropped but one event is raised: the filter remembers that it has already
    // reported.
    EXPECT_EQ(chain->graph->EventsWithCode(EC_QUALITY_CHANGE).size(), 1u);
    EXPECT_EQ(SinkPin()->ReceivedCount(), 0);

    ASSERT_EQ(chain->source->Deliver({{3}}), S_OK);
    ASSERT_EQ(chain->source->Deliver({{4}}), S_OK);
    const auto received = SinkPin()->TakeSamples();
    ASSERT_EQ(received.size(), 2u);
    // The first sample after the gap is marked as a discontinuity. The second follows it directly
    // and carries no mark.
    EXPECT_NE(received[0].props.dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY, 0u);
    EXPECT_EQ(received[1].props.dwSampleFlags & AM_SAMPLE_DATADISCONTINUITY, 0u);

    // A pause starts the count over.
    ASSERT_EQ(Filter()->Pause(), S_OK);
    Filter()->QueueModifyResults({S_FALSE});
    EXPECT_EQ(chain->source->Deliver({{5}}), S_OK);
    EXPECT_EQ(chain->graph->EventsWithCode(EC_QUALITY_CHANGE).size(), 2u);
}

TEST_F(InPlaceTransformFilterTest, AFailedOrUnusualModificationDeliversNothing) {
    // HRESULT 2 is a success code other than S_OK and S_FALSE. Like E_FAIL it goes back to the
    // source unchanged, and neither counts as a dropped sample, so no quality event follows.
    for (const HRESULT answer : {E_FAIL, HRESULT{2}}) {
        BuildConnectedAndRunning();
        Filter()->QueueModifyResults({answer});
        EXPECT_EQ(chain->source->Deliver({{1}}), answer);
        EXPECT_EQ(SinkPin()->ReceivedCount(), 0);
        EXPECT_TRUE(chain->graph->EventsWithCode(EC_QUALITY_CHANGE).empty());
        chain.reset();
    }
}

TEST_F(InPlaceTransformFilterTest, OutputBuffersTooSmallForTheDataFailTheCopy) {
    SourceOptions sourceOptions;
    sourceOptions.readOnly = true;
    Build(sourceOptions);
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    // Four buffers of 8 bytes with alignment 1 and no prefix. They are set after connecting, which
    // agrees its own sizes, and before running, because a committed allocator refuses new
    // properties.
    ALLOCATOR_PROPERTIES small = {4, 8, 1, 0};
    ALLOCATOR_PROPERTIES actual{};
    ASSERT_EQ(OutputPin()->Allocator()->SetProperties(&small, &actual), S_OK);
    ASSERT_EQ(chain->graph->RunAll(), S_OK);
    EXPECT_EQ(chain->source->Deliver({std::vector<BYTE>(8, 1)}), S_OK);
    // Eight bytes just fit the 8-byte buffer. Nine do not, and the copy fails instead of
    // delivering cut data, so the sink's count stays at 1.
    EXPECT_EQ(chain->source->Deliver({std::vector<BYTE>(9, 1)}), E_UNEXPECTED);
    EXPECT_EQ(SinkPin()->ReceivedCount(), 1);
}

TEST_F(InPlaceTransformFilterTest, ATypeChangeTravelsWithTheCopy) {
    for (const bool plainUpstream : {false, true}) {
        SCOPED_TRACE(plainUpstream ? "plain upstream" : "second interface upstream");
        SourceOptions sourceOptions;
        sourceOptions.readOnly = true;
        sourceOptions.plainSamples = plainUpstream;
        BuildConnectedAndRunning(sourceOptions);
        SampleContent content{{1, 2}};
        // The sink built by the fixture accepts 8-bit PCM as well, so the change is allowed in
        // mid-stream.
        content.newType = pcm8.get();
        ASSERT_EQ(chain->source->Deliver(content), S_OK);
        const auto received = SinkPin()->TakeSamples();
        ASSERT_EQ(received.size(), 1u);
        // The flag and the type have to arrive together: the flag announces the change, and the
        // copied type says what the data now is.
        EXPECT_NE(received[0].props.dwSampleFlags & AM_SAMPLE_TYPECHANGED, 0u);
        ASSERT_NE(received[0].type, nullptr);
        EXPECT_TRUE(SameType(*received[0].type, *pcm8));
        // The type a plain sample reported was freed once its processing returned.
        if (plainUpstream) {
            EXPECT_EQ(InputPin()->SampleProps().pMediaType, nullptr);
        }
        chain.reset();
    }
}

TEST_F(InPlaceTransformFilterTest, WhileCopyingTheOutputTypeStaysUntilStopped) {
    SourceOptions sourceOptions;
    sourceOptions.readOnly = true;
    BuildConnectedAndRunning(sourceOptions);
    EXPECT_EQ(Filter()->Output()->QueryAccept(pcm16.get()), S_OK);
    // While running with separate allocators the output accepts just its present type, although
    // the sink would take 8-bit as well. After the stop below the same question gets S_OK.
    EXPECT_EQ(Filter()->Output()->QueryAccept(pcm8.get()), S_FALSE);
    ASSERT_EQ(chain->graph->StopAll(), S_OK);
    EXPECT_EQ(Filter()->Output()->QueryAccept(pcm8.get()), S_OK);
    // Being stopped does not open the pin to everything: neither neighbour lists a video type, and
    // it is still turned down.
    EXPECT_EQ(Filter()->Output()->QueryAccept(VideoType().get()), S_FALSE);
}

TEST_F(InPlaceTransformFilterTest, WithoutAnInputOneBufferOfOneByteIsAskedFor) {
    auto filter = ComPtr<TestInPlaceFilter>::Adopt(TestInPlaceFilter::Create());
    // The result is not needed; the call makes sure the pins exist, with the input left
    // unconnected.
    filter->PinAt(0);
    ComPtr<IMemAllocator> allocator;
    ASSERT_EQ(NewMemoryAllocator(allocator.Put()), S_OK);
    // The fields are buffer count, size, alignment and prefix. The zero count and size are raised
    // to 1, while the alignment of 0 and the prefix of 7 stay as given.
    ALLOCATOR_PROPERTIES properties = {0, 0, 0, 7};
    ASSERT_EQ(filter->SizeBuffers(allocator.Get(), &properties), S_OK);
    EXPECT_EQ(properties.cBuffers, 1);
    EXPECT_EQ(properties.cbBuffer, 1);
    EXPECT_EQ(properties.cbAlign, 0);
    EXPECT_EQ(properties.cbPrefix, 7);
}

TEST_F(InPlaceTransformFilterTest, EndOfStreamAndSegmentsPassDownstream) {
    BuildConnectedAndRunning();
    EXPECT_EQ(chain->source->OutputPin()->PassEndOfStream(), S_OK);
    EXPECT_EQ(SinkPin()->EndOfStreams(), 1);
    // The sink counts ends of stream, but for the segment just the returned code is checked.
    EXPECT_EQ(chain->source->OutputPin()->PassNewSegment(0, 100, 1.0), S_OK);
}

TEST_F(InPlaceTransformFilterTest, TheFilterProposesNoTypesOfItsOwn) {
    auto filter = ComPtr<TestInPlaceFilter>::Adopt(TestInPlaceFilter::Create());
    AM_MEDIA_TYPE type{};
    // Types come from the neighbouring pins, so there is no list to propose from. TransformSample,
    // the call that takes a separate input and output sample, is likewise refused.
    EXPECT_EQ(filter->ProposeMediaType(0, &type), E_UNEXPECTED);
    EXPECT_EQ(filter->VetTransform(pcm16.get(), pcm8.get()), S_OK);
    EXPECT_EQ(filter->TransformSample(nullptr, nullptr), E_UNEXPECTED);
}
