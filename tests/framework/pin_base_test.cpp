/*
 * Exercises connecting, disconnecting and querying pins with a test source, a test sink and, in
 * the last test, a chain with an in-place filter between them. Connect on the source's output
 * either tries one full type or walks the type lists, first the receiving pin's and then its own;
 * the source checks a candidate before the sink is asked. The tests then look at both ends,
 * because a failed attempt must leave neither connected, and at VettedTypes, which shows the
 * candidates the source was given in order.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/com_ptr.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/wave_format.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/test_chain.h"

namespace {

class PinBaseTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        pcm16 = AudioType(WAVE_FORMAT_PCM, 16);
        pcm8 = AudioType(WAVE_FORMAT_PCM, 8);
        pcm32 = AudioType(WAVE_FORMAT_PCM, 32);
        video = VideoType();
    }

    void Make(const SourceOptions& sourceOptions, const SinkOptions& sinkOptions) {
        source = ComPtr<TestSource>::Adopt(TestSource::Create(sourceOptions));
        sink = ComPtr<TestSink>::Adopt(TestSink::Create(sinkOptions));
    }

    void TearDown() override {
        if (source) {
            // Stopping comes first, since a pin of a running filter refuses to disconnect and some
            // tests leave the source paused or running.
            source->Stop();
            source->Output()->Disconnect();
        }
        if (sink) sink->Input()->Disconnect();
        MediaTest::TearDown();
    }

    bool Unconnected(IPin* pin) {
        ComPtr<IPin> peer;
        // Checks the pointer too: a failing ConnectedTo has to leave null behind.
        return pin->ConnectedTo(peer.Put()) == VFW_E_NOT_CONNECTED && !peer;
    }

    TypeRecord pcm16, pcm8, pcm32, video;
    ComPtr<TestSource> source;
    ComPtr<TestSink> sink;
};

}  // namespace

TEST_F(PinBaseTest, ConnectingAConnectedPinFails) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    EXPECT_EQ(source->Output()->Connect(sink->Input(), nullptr), VFW_E_ALREADY_CONNECTED);
}

TEST_F(PinBaseTest, ConnectingNeedsAStoppedFilter) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    ASSERT_EQ(source->Pause(), S_OK);
    EXPECT_EQ(source->Output()->Connect(sink->Input(), nullptr), VFW_E_NOT_STOPPED);
    EXPECT_TRUE(Unconnected(sink->Input()));
}

TEST_F(PinBaseTest, MissingPinsOrTypesAreRefused) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    EXPECT_EQ(source->Output()->Connect(nullptr, nullptr), E_POINTER);
    // For Connect a null type leaves the choice open, but ReceiveConnection needs a definite one.
    EXPECT_EQ(sink->Input()->ReceiveConnection(nullptr, pcm16.get()), E_POINTER);
    EXPECT_EQ(sink->Input()->ReceiveConnection(source->Output(), nullptr), E_POINTER);
}

TEST_F(PinBaseTest, AFullTypeIsTheOnlyTypeTried) {
    // Both sides list 16-bit first; ending up with 8-bit shows that the lists are not consulted
    // when the type is complete.
    Make({{pcm16.get(), pcm8.get()}}, {{pcm16.get(), pcm8.get()}});
    ASSERT_EQ(source->Output()->Connect(sink->Input(), pcm8.get()), S_OK);
    const auto& vetted = source->OutputPin()->VettedTypes();
    ASSERT_EQ(vetted.size(), 1u);
    EXPECT_TRUE(SameType(*vetted[0], *pcm8));
    EXPECT_TRUE(SameType(sink->InputPin()->MediaType(), *pcm8));
}

TEST_F(PinBaseTest, APartialTypeTriesTheMatchingTypesInEnumerationOrder) {
    // The receiving pin's list comes first; the video type does not match the pattern, and
    // the source refuses the 32-bit type.
    Make({{pcm16.get(), pcm8.get()}}, {{video.get(), pcm32.get(), pcm8.get(), pcm16.get()}});
    const TypeRecord audio = MajorTypeOnly(MEDIATYPE_Audio);
    ASSERT_EQ(source->Output()->Connect(sink->Input(), audio.get()), S_OK);
    const auto& vetted = source->OutputPin()->VettedTypes();
    // Of the sink's four types, video is dropped by the pattern, 32-bit is checked and refused,
    // 8-bit is accepted, and 16-bit is no longer tried: two checks.
    ASSERT_EQ(vetted.size(), 2u);
    EXPECT_TRUE(SameType(*vetted[0], *pcm32));
    EXPECT_TRUE(SameType(*vetted[1], *pcm8));
    AM_MEDIA_TYPE type;
    ASSERT_EQ(source->Output()->ConnectionMediaType(&type), S_OK);
    EXPECT_TRUE(SameType(type, *pcm8));
    // ConnectionMediaType hands out a copy with its own format block, which the caller has to
    // free.
    ReleaseTypeBody(&type);
}

TEST_F(PinBaseTest, TypesRefusedGenericallyGiveNoAcceptableTypes) {
    // The lists share no type: the source refuses 8-bit from the sink's list, then the sink
    // refuses 16-bit from the source's.
    Make({{pcm16.get()}}, {{pcm8.get()}});
    EXPECT_EQ(source->Output()->Connect(sink->Input(), nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
    EXPECT_TRUE(Unconnected(source->Output()));
    EXPECT_TRUE(Unconnected(sink->Input()));
}

TEST_F(PinBaseTest, ASpecificRefusalIsReported) {
    SinkOptions sinkOptions;
    // The sink lists no types, so the source's 16-bit type is the one that meets this refusal. Its
    // code is returned in place of VFW_E_NO_ACCEPTABLE_TYPES.
    sinkOptions.refusal = E_OUTOFMEMORY;
    Make({{pcm16.get()}}, sinkOptions);
    EXPECT_EQ(source->Output()->Connect(sink->Input(), nullptr), E_OUTOFMEMORY);
    EXPECT_TRUE(Unconnected(source->Output()));
}

// The receiving pin's type meets a specific refusal; this pin's own type is then refused
// generically, which must not hide the specific code.
TEST_F(PinBaseTest, ASpecificRefusalOfTheFirstPassOutlivesAGenericSecondPass) {
    SourceOptions sourceOptions{{pcm16.get()}};
    sourceOptions.refusal = E_OUTOFMEMORY;
    Make(sourceOptions, {{pcm8.get()}});
    EXPECT_EQ(source->Output()->Connect(sink->Input(), nullptr), E_OUTOFMEMORY);
    EXPECT_TRUE(Unconnected(source->Output()));
    EXPECT_TRUE(Unconnected(sink->Input()));
}

TEST_F(PinBaseTest, APinOfTheSameDirectionIsRefusedAndNothingConnects) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    auto other = ComPtr<TestSource>::Adopt(TestSource::Create({{pcm16.get()}}));
    // The full type suits both filters, which leaves the direction as the reason for the refusal.
    EXPECT_EQ(source->Output()->Connect(other->Output(), pcm16.get()), VFW_E_INVALID_DIRECTION);
    EXPECT_TRUE(Unconnected(source->Output()));
    EXPECT_TRUE(Unconnected(other->Output()));
}

TEST_F(PinBaseTest, AFailingDirectionQueryIsNotReadAsADirection) {
    SinkOptions sinkOptions{{pcm16.get()}};
    // A direction counts only if the query succeeds. A leftover value taken from a failed query
    // could look like an equal direction and refuse a usable pin.
    sinkOptions.directionFails = true;
    Make({{pcm16.get()}}, sinkOptions);
    EXPECT_EQ(source->Output()->Connect(sink->Input(), pcm16.get()), S_OK);
}

TEST_F(PinBaseTest, DisconnectReportsWhetherThereWasAConnection) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    EXPECT_EQ(source->Output()->Disconnect(), S_FALSE);
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    EXPECT_EQ(source->Output()->Disconnect(), S_OK);
    EXPECT_TRUE(Unconnected(source->Output()));
    // The other end is disconnected separately.
    EXPECT_FALSE(Unconnected(sink->Input()));
}

TEST_F(PinBaseTest, DisconnectNeedsAStoppedFilter) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    ASSERT_EQ(source->Run(0), S_OK);
    EXPECT_EQ(source->Output()->Disconnect(), VFW_E_NOT_STOPPED);
    EXPECT_FALSE(Unconnected(source->Output()));
}

TEST_F(PinBaseTest, ConnectedToAddsAReferenceToThePeer) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    // Starts non-null so that the failing call can be seen to clear it. This raw copy holds no
    // reference.
    IPin* peer = sink->Input();
    EXPECT_EQ(source->Output()->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(peer, nullptr);
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    ASSERT_EQ(source->Output()->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, sink->Input());
    // AddRef returns the new count, so minus 1 gives the count before the call, and the Release
    // restores it. The count is read on the filter, where releasing the peer pin shows as one
    // less.
    const ULONG held = sink->AddRef() - 1;
    sink->Release();
    peer->Release();
    EXPECT_EQ(sink->AddRef() - 1, held - 1);
    sink->Release();
}

TEST_F(PinBaseTest, ConnectionMediaTypeOfAnUnconnectedPinIsTheDefault) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    // A plain copy shares the format block still owned by pcm16. The call must overwrite the
    // fields without freeing what they point to.
    AM_MEDIA_TYPE type = *pcm16;
    EXPECT_EQ(source->Output()->ConnectionMediaType(&type), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(type.majortype, GUID_NULL);
    EXPECT_EQ(type.bFixedSizeSamples, TRUE);
    EXPECT_EQ(type.lSampleSize, 1u);
    EXPECT_EQ(type.cbFormat, 0u);
    EXPECT_EQ(source->Output()->ConnectionMediaType(nullptr), E_POINTER);
}

TEST_F(PinBaseTest, ConnectionMediaTypeReportsAFailedCopy) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    AM_MEDIA_TYPE type;
    // Armed after the connection is made, so that the failure hits the copy for the caller. The
    // connection keeps its type, and the next call succeeds.
    FailNextTaskAllocations(1);
    EXPECT_EQ(source->Output()->ConnectionMediaType(&type), E_OUTOFMEMORY);
    EXPECT_EQ(type.cbFormat, 0u);
    EXPECT_EQ(type.pbFormat, nullptr);
    ReleaseTypeBody(&type);
    ASSERT_EQ(source->Output()->ConnectionMediaType(&type), S_OK);
    EXPECT_TRUE(SameType(type, *pcm16));
    ReleaseTypeBody(&type);
}

TEST_F(PinBaseTest, QueryAcceptAnswersSFalseForARefusedType) {
    SinkOptions sinkOptions{{pcm16.get()}};
    sinkOptions.refusal = E_OUTOFMEMORY;
    Make({{pcm16.get()}}, sinkOptions);
    EXPECT_EQ(sink->Input()->QueryAccept(pcm16.get()), S_OK);
    // The configured E_OUTOFMEMORY does not come through: QueryAccept reports the refusal as
    // S_FALSE.
    EXPECT_EQ(sink->Input()->QueryAccept(pcm8.get()), S_FALSE);
    EXPECT_EQ(sink->Input()->QueryAccept(nullptr), E_POINTER);
}

TEST_F(PinBaseTest, QueryPinInfoAddsAReferenceToTheFilterAndCutsTheName) {
    std::u16string longName(200, u'p');
    SourceOptions options{{pcm16.get()}};
    options.pinName = longName.c_str();
    Make(options, {{pcm16.get()}});
    PIN_INFO info;
    const ULONG before = source->AddRef() - 1;
    source->Release();
    ASSERT_EQ(source->Output()->QueryPinInfo(&info), S_OK);
    EXPECT_EQ(info.pFilter, source->FilterInterface());
    EXPECT_EQ(info.dir, PINDIR_OUTPUT);
    // The name field holds 128 characters, so 127 of the 200 fit before the terminating null.
    EXPECT_EQ(std::u16string(info.achName), longName.substr(0, 127));
    EXPECT_EQ(source->AddRef() - 1, before + 1);
    source->Release();
    // Gives back the reference that QueryPinInfo added for the caller.
    info.pFilter->Release();
}

TEST_F(PinBaseTest, InternalConnectionsAreNotReported) {
    Make({{pcm16.get()}}, {{pcm16.get()}});
    ULONG count = 0;
    EXPECT_EQ(source->Output()->QueryInternalConnections(nullptr, &count), E_NOTIMPL);
}

TEST_F(PinBaseTest, AnyCompletedConnectionEndsTheTypeList) {
    // The graph answers the in-place filter's reconnection request with S_FALSE: the output
    // is connected all the same, and no further type may be tried on it.
    Chain chain({{pcm16.get(), pcm8.get()}}, {{pcm16.get(), pcm8.get()}});
    ASSERT_EQ(chain.ConnectInput(), S_OK);
    // Set between the two connections, so that it governs the request made while the output
    // connects. Taking S_FALSE for a refusal would move on to the 8-bit type with the output
    // already connected.
    chain.graph->SetDeferredResult(S_FALSE);
    ASSERT_EQ(chain.ConnectOutput(), S_OK);
    ComPtr<IPin> downstream;
    ComPtr<IPin> upstream;
    ASSERT_EQ(chain.filter->Output()->ConnectedTo(downstream.Put()), S_OK);
    ASSERT_EQ(chain.sink->Input()->ConnectedTo(upstream.Put()), S_OK);
    EXPECT_EQ(downstream.Get(), chain.sink->Input());
    EXPECT_EQ(upstream.Get(), chain.filter->Output());
}
