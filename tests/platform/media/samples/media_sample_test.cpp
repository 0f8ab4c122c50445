/*
 * Checks one media sample: its length, times, flags, media type and the property structure that
 * carries them all together. The fixture takes the sample from a memory allocator with a single
 * buffer, and tests reach it through the older interface and the extended one. Values set through
 * one interface are read back through the other, since both work on the same state. Refused calls
 * are checked for leaving the earlier state alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/output_pin_base.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/wave_format.h"
#include "tests/framework/support/media_test.h"
#include "tests/framework/support/test_media_types.h"

namespace {

constexpr LONG kSize = 32;

class MediaSampleTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        ASSERT_EQ(NewMemoryAllocator(allocator.Put()), S_OK);
        // The fields are count, size, alignment and prefix: one buffer of 32 bytes with no special
        // alignment. The steps below must keep their order, because Commit needs the properties
        // and GetBuffer needs the commit.
        ALLOCATOR_PROPERTIES request = {1, kSize, 1, 0};
        ALLOCATOR_PROPERTIES actual{};
        ASSERT_EQ(allocator->SetProperties(&request, &actual), S_OK);
        ASSERT_EQ(allocator->Commit(), S_OK);
        ASSERT_EQ(allocator->GetBuffer(sample.Put(), nullptr, nullptr, 0), S_OK);
        ASSERT_EQ(sample.As(IID_IMediaSample2, &sample2), S_OK);
    }

    // References are dropped here and not left to the member destructors, because those run only
    // after MediaTest::TearDown. The sample goes before its allocator.
    void TearDown() override {
        sample2.Reset();
        sample.Reset();
        allocator.Reset();
        MediaTest::TearDown();
    }

    // The media type and buffer pointers in the result belong to the sample, so callers must not
    // free them, and they hold only as long as the sample keeps that state.
    AM_SAMPLE2_PROPERTIES Properties() {
        AM_SAMPLE2_PROPERTIES props{};
        EXPECT_EQ(sample2->GetProperties(sizeof props, reinterpret_cast<BYTE*>(&props)), S_OK);
        return props;
    }

    ComPtr<IMemAllocator> allocator;
    ComPtr<IMediaSample> sample;
    ComPtr<IMediaSample2> sample2;
};

}  // namespace

TEST_F(MediaSampleTest, TheActualLengthStaysWithinTheBuffer) {
    struct Case {
        LONG length;
        HRESULT result;
        LONG kept;
    };
    // The limits are inclusive: 0 and 32 are accepted, 33 and -1 refused with different errors.
    // The 7 set before each case is what a refused call must leave in place.
    for (const Case& c : {Case{0, S_OK, 0}, Case{kSize, S_OK, kSize}, Case{kSize + 1, VFW_E_BUFFER_OVERFLOW, 7},
                          Case{-1, E_INVALIDARG, 7}}) {
        ASSERT_EQ(sample->SetActualDataLength(7), S_OK);
        EXPECT_EQ(sample->SetActualDataLength(c.length), c.result) << c.length;
        EXPECT_EQ(sample->GetActualDataLength(), c.kept) << c.length;
    }
}

TEST_F(MediaSampleTest, TimesReportWhatWasSet) {
    REFERENCE_TIME times[2] = {0, 0};
    EXPECT_EQ(sample->GetTime(&times[0], &times[1]), VFW_E_SAMPLE_TIME_NOT_SET);
    REFERENCE_TIME start = 100;
    // A start without a stop is allowed. GetTime then answers with a success code other than S_OK
    // and reports start + 1 as the stop, here 101.
    ASSERT_EQ(sample->SetTime(&start, nullptr), S_OK);
    EXPECT_EQ(sample->GetTime(&times[0], &times[1]), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(times[0], 100);
    EXPECT_EQ(times[1], 101);
    REFERENCE_TIME stop = 300;
    ASSERT_EQ(sample->SetTime(&start, &stop), S_OK);
    EXPECT_EQ(sample->GetTime(&times[0], &times[1]), S_OK);
    EXPECT_EQ(times[1], 300);
    // Two null pointers clear the times, so the state is "not set" again and not zero.
    ASSERT_EQ(sample->SetTime(nullptr, nullptr), S_OK);
    EXPECT_EQ(sample->GetTime(&times[0], &times[1]), VFW_E_SAMPLE_TIME_NOT_SET);
}

TEST_F(MediaSampleTest, MediaTimesReportWhatWasSet) {
    LONGLONG times[2] = {0, 0};
    EXPECT_EQ(sample->GetMediaTime(&times[0], &times[1]), VFW_E_MEDIA_TIME_NOT_SET);
    LONGLONG start = 5;
    LONGLONG stop = 9;
    // Unlike the stream times, media times are set as a pair: a start alone is refused, and two
    // nulls clear both.
    EXPECT_EQ(sample->SetMediaTime(&start, nullptr), E_POINTER);
    ASSERT_EQ(sample->SetMediaTime(&start, &stop), S_OK);
    ASSERT_EQ(sample->GetMediaTime(&times[0], &times[1]), S_OK);
    EXPECT_EQ(times[0], 5);
    EXPECT_EQ(times[1], 9);
    ASSERT_EQ(sample->SetMediaTime(nullptr, nullptr), S_OK);
    EXPECT_EQ(sample->GetMediaTime(&times[0], &times[1]), VFW_E_MEDIA_TIME_NOT_SET);
}

TEST_F(MediaSampleTest, EachFlagIsSetAndClearedOnItsOwn) {
    struct Flag {
        // Wrapping the calls lets one loop test three pairs of methods that differ only in name.
        std::function<HRESULT(BOOL)> set;
        std::function<HRESULT()> get;
        DWORD bit;
    };
    IMediaSample* s = sample.Get();
    const Flag flags[] = {
        {[s](BOOL v) { return s->SetSyncPoint(v); }, [s] { return s->IsSyncPoint(); }, AM_SAMPLE_SPLICEPOINT},
        {[s](BOOL v) { return s->SetPreroll(v); }, [s] { return s->IsPreroll(); }, AM_SAMPLE_PREROLL},
        {[s](BOOL v) { return s->SetDiscontinuity(v); }, [s] { return s->IsDiscontinuity(); },
         AM_SAMPLE_DATADISCONTINUITY},
    };
    for (const Flag& flag : flags) {
        // The getters answer S_OK for yes and S_FALSE for no. Both are success codes, so
        // SUCCEEDED() could not tell them apart.
        EXPECT_EQ(flag.get(), S_FALSE);
        ASSERT_EQ(flag.set(TRUE), S_OK);
        EXPECT_EQ(flag.get(), S_OK);
        // Compares the whole flag word, so a setter that touched a neighbouring bit would fail
        // here.
        EXPECT_EQ(Properties().dwSampleFlags, flag.bit);
        ASSERT_EQ(flag.set(FALSE), S_OK);
        EXPECT_EQ(flag.get(), S_FALSE);
    }
}

TEST_F(MediaSampleTest, TheSampleKeepsItsOwnCopyOfANewType) {
    TypeRecord type = AudioType(WAVE_FORMAT_PCM, 16);
    AM_MEDIA_TYPE* reported = nullptr;
    // Having no type of its own is the normal case for a sample. It is reported as S_FALSE with a
    // null pointer, not as an error.
    EXPECT_EQ(sample->GetMediaType(&reported), S_FALSE);
    EXPECT_EQ(reported, nullptr);
    ASSERT_EQ(sample->SetMediaType(type.get()), S_OK);
    // Changes the caller's format block after the call. If the sample had kept the pointer instead
    // of a deep copy, the reported type would change with it.
    type->pbFormat[0] ^= 0xFF;
    ASSERT_EQ(sample->GetMediaType(&reported), S_OK);
    EXPECT_FALSE(SameType(*reported, *type));
    EXPECT_TRUE(SameType(*reported, *AudioType(WAVE_FORMAT_PCM, 16)));
    // GetMediaType hands out a copy that the caller must free, format block included.
    DestroyTaskType(reported);
    EXPECT_NE(Properties().dwSampleFlags & AM_SAMPLE_TYPECHANGED, 0u);
    // Null removes the type, and the TYPECHANGED flag goes with it because the flag stands for a
    // type being attached.
    ASSERT_EQ(sample->SetMediaType(nullptr), S_OK);
    EXPECT_EQ(sample->GetMediaType(&reported), S_FALSE);
    EXPECT_EQ(Properties().dwSampleFlags & AM_SAMPLE_TYPECHANGED, 0u);
}

TEST_F(MediaSampleTest, PropertiesDescribeTheWholeSample) {
    REFERENCE_TIME start = 10;
    REFERENCE_TIME stop = 20;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    sample->SetActualDataLength(12);
    const AM_SAMPLE2_PROPERTIES props = Properties();
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    EXPECT_EQ(props.cbData, sizeof props);
    // The two time bits come from SetTime with both a start and a stop; nobody sets them directly.
    EXPECT_EQ(props.dwSampleFlags, AM_SAMPLE_SPLICEPOINT | AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
    EXPECT_EQ(props.lActual, 12);
    EXPECT_EQ(props.tStart, 10);
    EXPECT_EQ(props.tStop, 20);
    EXPECT_EQ(props.dwStreamId, AM_STREAM_MEDIA);
    EXPECT_EQ(props.pMediaType, nullptr);
    EXPECT_EQ(props.pbBuffer, buffer);
    EXPECT_EQ(props.cbBuffer, kSize);

    AM_SAMPLE2_PROPERTIES head{};
    // A wrong value on purpose: GetProperties has to replace it with the number of bytes it filled
    // in.
    head.cbData = 999;
    ASSERT_EQ(sample2->GetProperties(SAMPLE2_PROPERTIES_HEADER, reinterpret_cast<BYTE*>(&head)), S_OK);
    EXPECT_EQ(head.cbData, SAMPLE2_PROPERTIES_HEADER);
    // The buffer fields lie beyond the header, so a caller that asks for the header alone gets
    // nothing written there.
    EXPECT_EQ(head.pbBuffer, nullptr);
}

TEST_F(MediaSampleTest, SetPropertiesNeverTakesTheBufferFields) {
    AM_SAMPLE2_PROPERTIES props = Properties();
    const BYTE* buffer = props.pbBuffer;
    props.dwSampleFlags = AM_SAMPLE_PREROLL;
    props.lActual = 3;
    props.dwStreamId = 4;
    props.pbBuffer = nullptr;
    // Claims 1048576 bytes for a buffer of 32. Were this accepted, later length checks would let
    // writes run past the real memory.
    props.cbBuffer = 1 << 20;
    // The call succeeds although it passes buffer fields: they are ignored, not refused, so a
    // structure filled by GetProperties can be handed back whole.
    ASSERT_EQ(sample2->SetProperties(sizeof props, reinterpret_cast<const BYTE*>(&props)), S_OK);
    const AM_SAMPLE2_PROPERTIES after = Properties();
    EXPECT_EQ(after.pbBuffer, buffer);
    EXPECT_EQ(after.cbBuffer, kSize);
    EXPECT_EQ(after.dwSampleFlags, AM_SAMPLE_PREROLL);
    EXPECT_EQ(after.lActual, 3);
    EXPECT_EQ(after.dwStreamId, 4u);
}

TEST_F(MediaSampleTest, SetPropertiesRefusesALengthBeyondTheBuffer) {
    sample->SetActualDataLength(5);
    AM_SAMPLE2_PROPERTIES props = Properties();
    // One byte too many, together with a flag that would be valid by itself. The refusal must come
    // before anything is stored, so neither the length 5 nor the flag may change.
    props.lActual = kSize + 1;
    props.dwSampleFlags = AM_SAMPLE_PREROLL;
    EXPECT_EQ(sample2->SetProperties(SAMPLE2_PROPERTIES_HEADER, reinterpret_cast<const BYTE*>(&props)),
              VFW_E_BUFFER_OVERFLOW);
    EXPECT_EQ(sample->GetActualDataLength(), 5);
    EXPECT_EQ(sample->IsPreroll(), S_FALSE);
}

TEST_F(MediaSampleTest, SetPropertiesCopiesAnAnnouncedType) {
    TypeRecord type = AudioType(WAVE_FORMAT_IEEE_FLOAT, 32);
    AM_SAMPLE2_PROPERTIES props = Properties();
    // The flag announces the type; the pointer alone does not count.
    props.dwSampleFlags = AM_SAMPLE_TYPECHANGED;
    props.pMediaType = type.get();
    ASSERT_EQ(sample2->SetProperties(SAMPLE2_PROPERTIES_HEADER, reinterpret_cast<const BYTE*>(&props)), S_OK);
    const AM_SAMPLE2_PROPERTIES after = Properties();
    ASSERT_NE(after.pMediaType, nullptr);
    // A different address with equal content shows a copy, so the caller may free its own type
    // afterwards.
    EXPECT_NE(after.pMediaType, type.get());
    EXPECT_TRUE(SameType(*after.pMediaType, *type));

    // Taking its own properties back keeps the type; dropping the flag drops it.
    ASSERT_EQ(sample2->SetProperties(SAMPLE2_PROPERTIES_HEADER, reinterpret_cast<const BYTE*>(&after)), S_OK);
    // The pointer passed in was the sample's own type. Freeing the old type before copying the new
    // one would read freed memory; an unchanged address shows that it was left in place.
    EXPECT_EQ(Properties().pMediaType, after.pMediaType);
    // props.pMediaType still points to a valid type here, so it is the missing flag that makes the
    // sample drop its type.
    props.dwSampleFlags = 0;
    ASSERT_EQ(sample2->SetProperties(SAMPLE2_PROPERTIES_HEADER, reinterpret_cast<const BYTE*>(&props)), S_OK);
    EXPECT_EQ(Properties().pMediaType, nullptr);
    AM_MEDIA_TYPE* reported = nullptr;
    EXPECT_EQ(sample->GetMediaType(&reported), S_FALSE);
}

TEST_F(MediaSampleTest, AnswersBothSampleInterfaces) {
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(sample->QueryInterface(IID_IUnknown, unknown.PutVoid()), S_OK);
    // COM identifies an object by its IUnknown pointer. Here it equals the IMediaSample2 pointer,
    // so both interfaces lead to one object.
    EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(sample2.Get()));
    // Points at itself only to be non-null, so the check below shows that a refused query clears
    // the output.
    void* none = &none;
    EXPECT_EQ(sample->QueryInterface(IID_IMemAllocator, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}
