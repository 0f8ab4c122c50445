/*
 * Checks who owns what in a media type record and which fields decide equality, partiality and
 * pattern matching. MakeAudio gives a record a format block in task memory, and Counted plays the
 * object behind pUnk so that its reference count can be read. The copy tests follow a block and a
 * reference into a second record, also when the allocation fails. The later tests change single
 * fields or bytes and watch the answer of the comparison.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/media_type_record.h"
#include "platform/com/task_memory.h"
#include "platform/dshow/wave_format.h"

namespace {

// A counted object to see pUnk references taken and dropped.
class Counted final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    // Starts at 1 for the test's own reference. Release deletes nothing, so the object can live on
    // the stack.
    ULONG count = 1;
};

// An audio type with a wave format block in task memory, owned by the record.
void MakeAudio(MediaTypeRecord* record, WORD bits) {
    // For 16 bits this is 2 * 16 / 8 = 4 bytes per stereo frame, and the byte rate below becomes
    // 44100 * 4 = 176400.
    const auto blockAlign = static_cast<WORD>(2 * bits / 8);
    WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 44100u * blockAlign, blockAlign, bits, 0};
    record->majortype = MEDIATYPE_Audio;
    record->subtype = MEDIASUBTYPE_PCM;
    record->formattype = FORMAT_WaveFormatEx;
    record->cbFormat = sizeof format;
    record->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof format));
    std::memcpy(record->pbFormat, &format, sizeof format);
}

}  // namespace

TEST(MediaTypeRecord, DefaultIsFixedSizeSamplesOfOneByte) {
    MediaTypeRecord record;
    EXPECT_EQ(record.majortype, GUID_NULL);
    EXPECT_EQ(record.bFixedSizeSamples, TRUE);
    EXPECT_EQ(record.bTemporalCompression, FALSE);
    EXPECT_EQ(record.lSampleSize, 1u);
    EXPECT_EQ(record.cbFormat, 0u);
    EXPECT_EQ(record.pbFormat, nullptr);
    EXPECT_EQ(record.pUnk, nullptr);
}

TEST(MediaTypeRecord, DeepCopyOwnsItsFormatBlockAndAReference) {
    MediaTypeRecord source;
    MakeAudio(&source, 16);
    Counted unk;
    source.pUnk = &unk;
    // Storing the raw pointer takes no reference, so the source's share is counted by hand: 1 + 1
    // = 2. The copy then raises it to 3.
    unk.AddRef();
    {
        MediaTypeRecord copy;
        ASSERT_EQ(DeepCopyType(&copy, &source), S_OK);
        EXPECT_NE(copy.pbFormat, source.pbFormat);
        EXPECT_TRUE(SameType(copy, source));
        EXPECT_EQ(unk.count, 3u);
    }
    EXPECT_EQ(unk.count, 2u) << "the copy released its reference";
}

TEST(MediaTypeRecord, FailedCopyLeavesNoBlockAndNoReference) {
    MediaTypeRecord source;
    MakeAudio(&source, 16);
    Counted unk;
    source.pUnk = &unk;
    unk.AddRef();
    MediaTypeRecord target;
    // Armed after MakeAudio, whose own allocation would otherwise use up the one failure.
    FailNextTaskAllocations(1);
    EXPECT_EQ(AssignFrom(&target, &source), E_OUTOFMEMORY);
    EXPECT_EQ(target.cbFormat, 0u);
    EXPECT_EQ(target.pUnk, nullptr);
    EXPECT_EQ(unk.count, 2u);
}

TEST(MediaTypeRecord, AssignFromItselfKeepsTheBlock) {
    MediaTypeRecord record;
    MakeAudio(&record, 16);
    // The address is kept because freeing the old block before copying would destroy the source as
    // well.
    BYTE* block = record.pbFormat;
    EXPECT_EQ(AssignFrom(&record, &record), S_OK);
    EXPECT_EQ(record.pbFormat, block);
    EXPECT_EQ(reinterpret_cast<WAVEFORMATEX*>(record.pbFormat)->wBitsPerSample, 16);
}

TEST(MediaTypeRecord, SameTypeComparesIdsAndFormatBytesOnly) {
    MediaTypeRecord a;
    MediaTypeRecord b;
    MakeAudio(&a, 16);
    MakeAudio(&b, 16);
    b.lSampleSize = 4;
    b.bFixedSizeSamples = FALSE;
    EXPECT_TRUE(SameType(a, b));
    // Flips one bit in the high byte of cbSize, so ids and block length stay equal and only a byte
    // comparison can tell.
    b.pbFormat[17] ^= 1;
    EXPECT_FALSE(SameType(a, b)) << "one differing format byte";
    MediaTypeRecord c;
    MakeAudio(&c, 16);
    c.subtype = MEDIASUBTYPE_IEEE_FLOAT;
    EXPECT_FALSE(SameType(a, c));
}

TEST(MediaTypeRecord, PartialAndPatternRules) {
    MediaTypeRecord audio;
    MakeAudio(&audio, 16);
    EXPECT_FALSE(IsPartial(audio));
    audio.subtype = GUID_NULL;
    EXPECT_FALSE(IsPartial(audio)) << "the subtype takes no part";
    audio.subtype = MEDIASUBTYPE_PCM;

    MediaTypeRecord subtypeOnly;
    subtypeOnly.subtype = MEDIASUBTYPE_PCM;
    EXPECT_TRUE(IsPartial(subtypeOnly));

    struct Case {
        const char* name;
        GUID major, sub, format;
        bool matches;
    };
    // A null id in a pattern matches anything. The last case names the audio's own format type but
    // carries no block, and fails because the blocks count once a format type is given.
    const Case cases[] = {
        {"all null", GUID_NULL, GUID_NULL, GUID_NULL, true},
        {"major only", MEDIATYPE_Audio, GUID_NULL, GUID_NULL, true},
        {"other major", MEDIATYPE_Video, GUID_NULL, GUID_NULL, false},
        {"other subtype", GUID_NULL, MEDIASUBTYPE_IEEE_FLOAT, GUID_NULL, false},
        {"format without block", GUID_NULL, GUID_NULL, FORMAT_WaveFormatEx, false},
    };
    for (const Case& c : cases) {
        MediaTypeRecord pattern;
        pattern.majortype = c.major;
        pattern.subtype = c.sub;
        pattern.formattype = c.format;
        EXPECT_EQ(MatchesPattern(audio, pattern), c.matches) << c.name;
    }
    MediaTypeRecord fullPattern;
    MakeAudio(&fullPattern, 16);
    EXPECT_TRUE(MatchesPattern(audio, fullPattern));
    fullPattern.pbFormat[0] ^= 1;
    EXPECT_FALSE(MatchesPattern(audio, fullPattern));
}

TEST(MediaTypeRecord, DestroyTaskTypeFreesRecordAndBody) {
    DestroyTaskType(nullptr);
    auto* record = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    // Task memory runs no constructor, so the fields hold garbage until InitDefault; pUnk in
    // particular must be null before the record is destroyed.
    InitDefault(record);
    record->cbFormat = 8;
    record->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(8));
    DestroyTaskType(record);  // the leak checker of the sanitizer build sees a miss
}
