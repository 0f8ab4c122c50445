/*
 * Checks how a filter's output pin answers seeking and position requests by handing them to the
 * pin upstream of the filter's input. The fixture joins a source, the filter and a sink, and gives
 * the source a recording object for seeking, one each for seeking and position, or none. A test
 * calls the interfaces taken from the output pin, then compares the returned values and codes with
 * the recorders' fixed ones, and the recorded arguments with what was sent. The last two tests
 * create the pass-through object directly and build no chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/com/com_ptr.h"
#include "platform/dshow/class_ids.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/seeking.h"
#include "platform/dshow/wave_format.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/test_chain.h"

namespace {

// The upstream pin's seeking: records what it is asked, reports fixed positions.
class RecordingSeeking final : public IMediaSeeking {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IMediaSeeking ? static_cast<IMediaSeeking*>(this) : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    // The recorder is a member of the fixture, so the counts are constants and Release deletes
    // nothing. The fixture has to outlive the pointers to it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetDuration(LONGLONG* value) override {
        *value = 123 * UNITS;
        return S_OK;
    }
    HRESULT GetStopPosition(LONGLONG* value) override {
        *value = 100 * UNITS;
        return S_OK;
    }
    HRESULT GetCurrentPosition(LONGLONG* value) override {
        *value = 15 * UNITS / 10;
        return S_OK;
    }
    // Stores -1 when no current position is given, the same value as before the first call. Of the
    // stop position only its presence is kept.
    HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override {
        lastCurrent = current != nullptr ? *current : -1;
        lastCurrentFlags = currentFlags;
        stopGiven = stop != nullptr;
        lastStopFlags = stopFlags;
        // S_FALSE is a success code unlike the S_OK of the getters, so a test can tell that this
        // result was passed back and not replaced.
        return S_FALSE;
    }
    // The starting values differ from those of a forwarded absolute seek without a stop: flags of
    // 99 and stopGiven true can't be mistaken for a recorded call.
    LONGLONG lastCurrent = -1;
    DWORD lastCurrentFlags = 99;
    bool stopGiven = true;
    DWORD lastStopFlags = 99;
};

// The upstream pin's position interface, in seconds.
class RecordingPosition final : public IMediaPosition {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IMediaPosition ? static_cast<IMediaPosition*>(this) : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT get_Duration(REFTIME* value) override {
        *value = 9.5;
        return S_OK;
    }
    // Returns S_OK where SetPositions of the other recorder returns S_FALSE, so the result alone
    // shows which interface took the request.
    HRESULT put_CurrentPosition(REFTIME value) override {
        lastPut = value;
        return S_OK;
    }
    HRESULT get_CurrentPosition(REFTIME* value) override {
        *value = 4.25;
        return S_OK;
    }
    REFTIME lastPut = -1;
};

class SeekingPassThruTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        pcm16 = AudioType(WAVE_FORMAT_PCM, 16);
    }

    // The interfaces came from a pin of the chain, so they are released before it, and the chain
    // goes before the base fixture shuts down. The recorders are members and still exist while
    // this happens.
    void TearDown() override {
        seeking.Reset();
        position.Reset();
        chain.reset();
        MediaTest::TearDown();
    }

    // The in-place filter's output answers for its input's upstream pin.
    void Build(IUnknown* upstreamSeeking, IUnknown* upstreamPosition, bool connect = true) {
        SourceOptions sourceOptions{{pcm16.get()}};
        sourceOptions.seeking = upstreamSeeking;
        sourceOptions.position = upstreamPosition;
        chain = std::make_unique<Chain>(sourceOptions, SinkOptions{{pcm16.get()}});
        if (connect) {
            ASSERT_EQ(chain->ConnectBoth(), S_OK);
        }
        // Both interfaces are there even without a connection, so a test can take them first and
        // connect afterwards.
        ASSERT_EQ(chain->filter->Output()->QueryInterface(IID_IMediaSeeking, seeking.PutVoid()), S_OK);
        ASSERT_EQ(chain->filter->Output()->QueryInterface(IID_IMediaPosition, position.PutVoid()), S_OK);
    }

    TypeRecord pcm16;
    RecordingSeeking upstreamSeeking;
    RecordingPosition upstreamPosition;
    std::unique_ptr<Chain> chain;
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IMediaPosition> position;
};

}  // namespace

TEST_F(SeekingPassThruTest, SeekingRequestsReachTheUpstreamPin) {
    Build(&upstreamSeeking, nullptr);
    LONGLONG value = 0;
    ASSERT_EQ(seeking->GetDuration(&value), S_OK);
    EXPECT_EQ(value, 123 * UNITS);
    ASSERT_EQ(seeking->GetStopPosition(&value), S_OK);
    EXPECT_EQ(value, 100 * UNITS);
    ASSERT_EQ(seeking->GetCurrentPosition(&value), S_OK);
    EXPECT_EQ(value, 15 * UNITS / 10);
    LONGLONG target = 777;
    // The target is in 100-nanosecond units and must arrive unchanged. The null stop must arrive
    // as null too, which turns stopGiven from true to false.
    EXPECT_EQ(seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_FALSE);
    EXPECT_EQ(upstreamSeeking.lastCurrent, 777);
    EXPECT_EQ(upstreamSeeking.lastCurrentFlags, AM_SEEKING_AbsolutePositioning);
    EXPECT_FALSE(upstreamSeeking.stopGiven);
}

// With no position interface upstream, seconds are converted to and from 100-nanosecond units: 123
// * UNITS reads as 123.0, 15,000,000 as 1.5, and a put of 2.5 becomes 2.5 * 10,000,000 =
// 25,000,000.
TEST_F(SeekingPassThruTest, PositionRequestsUseTheUpstreamSeekingInSeconds) {
    Build(&upstreamSeeking, nullptr);
    REFTIME seconds = 0;
    ASSERT_EQ(position->get_Duration(&seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 123.0);
    ASSERT_EQ(position->get_CurrentPosition(&seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 1.5);
    ASSERT_EQ(position->put_CurrentPosition(2.5), S_FALSE);
    EXPECT_EQ(upstreamSeeking.lastCurrent, 25000000);
    EXPECT_EQ(upstreamSeeking.lastCurrentFlags, AM_SEEKING_AbsolutePositioning);
    EXPECT_EQ(upstreamSeeking.lastStopFlags, AM_SEEKING_NoPositioning);
}

// The two recorders report different durations, 123 s and 9.5 s, so the answer shows which was
// asked. The last check proves that the put did not reach the seeking recorder as well.
TEST_F(SeekingPassThruTest, AnUpstreamPositionInterfaceIsPreferred) {
    Build(&upstreamSeeking, &upstreamPosition);
    REFTIME seconds = 0;
    ASSERT_EQ(position->get_Duration(&seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 9.5);
    ASSERT_EQ(position->get_CurrentPosition(&seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 4.25);
    ASSERT_EQ(position->put_CurrentPosition(3.0), S_OK);
    EXPECT_DOUBLE_EQ(upstreamPosition.lastPut, 3.0);
    EXPECT_EQ(upstreamSeeking.lastCurrent, -1);
}

TEST_F(SeekingPassThruTest, PositionsThatAreNotTimesAreRefused) {
    Build(&upstreamSeeking, nullptr);
    // NaN and infinity have no integer value, and -1e300 is finite but far outside 64 bits once
    // scaled to units. They must be refused before the conversion, and lastCurrent still being -1
    // shows that nothing was forwarded.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300}) {
        EXPECT_EQ(position->put_CurrentPosition(bad), E_INVALIDARG) << bad;
    }
    EXPECT_EQ(upstreamSeeking.lastCurrent, -1);
    EXPECT_EQ(position->get_Duration(nullptr), E_POINTER);
}

TEST_F(SeekingPassThruTest, WithoutAnUpstreamPinOrItsInterfacesRequestsFail) {
    Build(nullptr, nullptr, false);
    LONGLONG value = 0;
    REFTIME seconds = 0;
    EXPECT_EQ(seeking->GetDuration(&value), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(position->get_CurrentPosition(&seconds), VFW_E_NOT_CONNECTED);
    // The same interface pointers are used before and after connecting, so the upstream pin has to
    // be looked up at each request. Once there is a pin but it offers neither interface, the error
    // changes from not connected to not implemented.
    ASSERT_EQ(chain->ConnectBoth(), S_OK);
    EXPECT_EQ(seeking->GetDuration(&value), E_NOTIMPL);
    EXPECT_EQ(position->get_Duration(&seconds), E_NOTIMPL);
}

TEST_F(SeekingPassThruTest, AnUninitialisedPassThroughAnswersNothing) {
    ComPtr<IMediaSeeking> lonely;
    ASSERT_EQ(CoCreateInstance(CLSID_SeekingPassThru, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaSeeking,
                               lonely.PutVoid()),
              S_OK);
    LONGLONG value = 0;
    // Init has not been called, so there is no pin to ask.
    EXPECT_EQ(lonely->GetDuration(&value), E_UNEXPECTED);
    ComPtr<ISeekingPassThru> init;
    ASSERT_EQ(lonely.As(IID_ISeekingPassThru, &init), S_OK);
    EXPECT_EQ(init->Init(FALSE, nullptr), E_POINTER);
}

TEST_F(SeekingPassThruTest, AggregationHandsOutOnlyTheInnerUnknown) {
    ComPtr<IMediaSeeking> outer;
    ASSERT_EQ(CoCreateInstance(CLSID_SeekingPassThru, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaSeeking,
                               outer.PutVoid()),
              S_OK);
    IUnknown* object = nullptr;
    // COM lets an aggregated object be created only through IUnknown, because the outer object
    // needs the inner one's own unknown. Asking for IMediaSeeking together with an outer object
    // must fail and leave the result null.
    EXPECT_EQ(CoCreateInstance(CLSID_SeekingPassThru, outer.Get(), CLSCTX_INPROC_SERVER, IID_IMediaSeeking,
                               reinterpret_cast<void**>(&object)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
}
