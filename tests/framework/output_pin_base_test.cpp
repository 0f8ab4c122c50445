/*
 * Drives an output pin through allocator negotiation, activation and the passing of samples and
 * stream events, using a test source connected to a test sink. Make builds the two filters,
 * Connect settles type and allocator, Activate commits that allocator, and Deactivate and
 * Disconnect take the steps back. Tests reach the pin through Output() as an outside caller would,
 * and through Pin() for the calls that belong to the filter's own side.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/com/com_ptr.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/wave_format.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/test_chain.h"

namespace {

class OutputPinBaseTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        pcm16 = AudioType(WAVE_FORMAT_PCM, 16);
    }

    void Make(const SinkOptions& sinkOptions) {
        source = ComPtr<TestSource>::Adopt(TestSource::Create({{pcm16.get()}}));
        sink = ComPtr<TestSink>::Adopt(TestSink::Create(sinkOptions));
    }

    void TearDown() override {
        // Each end is disconnected on its own, since disconnecting one pin leaves the other
        // connected. Nothing is stopped here, so a test that pauses a filter has to stop it
        // itself.
        if (source) source->Output()->Disconnect();
        if (sink) sink->Input()->Disconnect();
        MediaTest::TearDown();
    }

    TestSourcePin* Pin() { return source->OutputPin(); }

    TypeRecord pcm16;
    ComPtr<TestSource> source;
    ComPtr<TestSink> sink;
};

HRESULT FailingCreator(IUnknown*, REFIID, void** object) {
    *object = nullptr;
    return E_OUTOFMEMORY;
}

}  // namespace

TEST_F(OutputPinBaseTest, TheInputPinsAllocatorIsChosenWhenItHasOne) {
    Make({{pcm16.get()}});
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    ASSERT_NE(Pin()->Allocator(), nullptr);
    EXPECT_EQ(Pin()->Allocator(), sink->InputPin()->Allocator());
    EXPECT_FALSE(sink->InputPin()->LastNotifiedReadOnly());
    // Buffer sizes are already settled when Connect returns: the shared allocator reports 4
    // buffers of 256 bytes.
    ALLOCATOR_PROPERTIES granted{};
    ASSERT_EQ(Pin()->Allocator()->GetProperties(&granted), S_OK);
    EXPECT_EQ(granted.cBuffers, 4);
    EXPECT_EQ(granted.cbBuffer, 256);
}

TEST_F(OutputPinBaseTest, AnAllocatorOfItsOwnServesWhenTheInputHasNone) {
    SinkOptions options{{pcm16.get()}};
    options.allocatorFails = true;
    Make(options);
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    ASSERT_NE(Pin()->Allocator(), nullptr);
    // The sink offers no allocator, yet it must still be told which one the output pin created.
    EXPECT_EQ(sink->InputPin()->LastNotified(), Pin()->Allocator());
    EXPECT_FALSE(sink->InputPin()->LastNotifiedReadOnly());
}

TEST_F(OutputPinBaseTest, WithoutAnyAllocatorTheConnectionIsUndone) {
    SinkOptions options{{pcm16.get()}};
    options.allocatorFails = true;
    Make(options);
    // With the sink offering none and the creation of a memory allocator failing, both ways to get
    // one are closed. The type suits both pins, so the error comes from this step.
    CoRegisterClassCreator(CLSID_MemoryAllocator, &FailingCreator);
    EXPECT_EQ(source->Output()->Connect(sink->Input(), nullptr), E_OUTOFMEMORY);
    // The check above does not end the test when it fails, so the usual creators are put back in
    // either case.
    RegisterMediaClasses();
    ComPtr<IPin> peer;
    EXPECT_EQ(source->Output()->ConnectedTo(peer.Put()), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(sink->Input()->ConnectedTo(peer.Put()), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(Pin()->Allocator(), nullptr);
    EXPECT_EQ(Pin()->PeerInput(), nullptr);
}

TEST_F(OutputPinBaseTest, ActivationNeedsAnAllocator) {
    Make({{pcm16.get()}});
    EXPECT_EQ(Pin()->Activate(), VFW_E_NO_ALLOCATOR);
    EXPECT_EQ(Pin()->Deactivate(), VFW_E_NO_ALLOCATOR);
    ComPtr<IMediaSample> sample;
    // With no allocator this call answers E_NOINTERFACE, unlike the two above.
    EXPECT_EQ(Pin()->GetOutputBuffer(sample.Put(), nullptr, nullptr, 0), E_NOINTERFACE);
}

TEST_F(OutputPinBaseTest, ActivationCommitsAndDeactivationDecommits) {
    Make({{pcm16.get()}});
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    ComPtr<IMediaSample> sample;
    EXPECT_EQ(Pin()->GetOutputBuffer(sample.Put(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    ASSERT_EQ(Pin()->Activate(), S_OK);
    EXPECT_EQ(Pin()->GetOutputBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);
    // Gives the buffer back before the decommit, so that none is outstanding.
    sample.Reset();
    ASSERT_EQ(Pin()->Deactivate(), S_OK);
    EXPECT_EQ(Pin()->GetOutputBuffer(sample.Put(), nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
}

TEST_F(OutputPinBaseTest, NothingPassesFromAnUnconnectedPin) {
    Make({{pcm16.get()}});
    // Even the null sample gets the answer for a missing connection, so the connection is checked
    // before the sample is used.
    const std::function<HRESULT()> calls[] = {
        [&] { return Pin()->PassSample(nullptr); },
        [&] { return Pin()->PassEndOfStream(); },
        [&] { return Pin()->PassBeginFlush(); },
        [&] { return Pin()->PassEndFlush(); },
        [&] { return Pin()->PassNewSegment(0, 10, 1.0); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), VFW_E_NOT_CONNECTED);
}

TEST_F(OutputPinBaseTest, AnOutputPinTakesNoStreamEventsFromOutside) {
    Make({{pcm16.get()}});
    EXPECT_EQ(source->Output()->EndOfStream(), E_UNEXPECTED);
    EXPECT_EQ(source->Output()->BeginFlush(), E_UNEXPECTED);
    EXPECT_EQ(source->Output()->EndFlush(), E_UNEXPECTED);
    // NewSegment is the exception: it is accepted with S_OK even from outside.
    EXPECT_EQ(source->Output()->NewSegment(0, 10, 1.0), S_OK);
}

TEST_F(OutputPinBaseTest, StreamEventsReachTheConnectedPin) {
    Make({{pcm16.get()}});
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    ASSERT_EQ(sink->Pause(), S_OK);
    EXPECT_EQ(Pin()->PassEndOfStream(), S_OK);
    EXPECT_EQ(sink->InputPin()->EndOfStreams(), 1);
    EXPECT_EQ(Pin()->PassBeginFlush(), S_OK);
    EXPECT_EQ(sink->InputPin()->Flushes(), 1);
    EXPECT_EQ(Pin()->PassEndFlush(), S_OK);
    // A pin of a paused filter would refuse the Disconnect in TearDown.
    ASSERT_EQ(sink->Stop(), S_OK);
}

TEST_F(OutputPinBaseTest, DisconnectDropsAllocatorAndTransport) {
    Make({{pcm16.get()}});
    ASSERT_EQ(source->Output()->Connect(sink->Input(), nullptr), S_OK);
    ASSERT_NE(Pin()->PeerInput(), nullptr);
    ASSERT_EQ(source->Output()->Disconnect(), S_OK);
    EXPECT_EQ(Pin()->Allocator(), nullptr);
    EXPECT_EQ(Pin()->PeerInput(), nullptr);
}
