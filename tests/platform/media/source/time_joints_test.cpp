// The mending of a file's time stamps, on packets made by hand: two streams (sound and
// pictures) whose times count milliseconds, read in file order.
#include "platform/media/source/detail/time_joints.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// These are the indices TwoStreams gives its streams by creating sound first; the two orders must
// agree.
constexpr int kSound = 0;
constexpr int kPictures = 1;

// One packet as read and the decoding time expected for it. Only the parameterized test looks at
// the expected time; the others pass 0 there and check the result themselves.
struct Read {
    int stream;
    int64_t dts;       // milliseconds, as the file has it
    int64_t duration;  // milliseconds
    int64_t mended;    // milliseconds, as it leaves
};

struct JointCase {
    const char* name;
    std::vector<Read> reads;
};

// GoogleTest finds this by argument-dependent lookup and prints a case by its name instead of its
// raw bytes.
void PrintTo(const JointCase& test, std::ostream* out) { *out << test.name; }

// The two streams of a file, as TimeJoints sees them.
class TwoStreams {
public:
    // Each new stream is appended to the context, so sound becomes index 0 and pictures index 1.
    // The time base of 1/1000 makes one tick a millisecond.
    TwoStreams() {
        for (const AVMediaType type : {AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_VIDEO}) {
            AVStream* stream = avformat_new_stream(format, nullptr);
            stream->codecpar->codec_type = type;
            stream->time_base = AVRational{1, 1000};
        }
    }
    // Freeing the context frees its streams too, so a copy would free them twice; that is why
    // copying is deleted.
    ~TwoStreams() { avformat_free_context(format); }
    TwoStreams(const TwoStreams&) = delete;
    TwoStreams& operator=(const TwoStreams&) = delete;

    const AVStream& operator[](int index) const { return *format->streams[index]; }

private:
    // Allocated by its initializer, which runs before the constructor's body adds streams to it.
    AVFormatContext* format = avformat_alloc_context();
};

// Mends one packet at file position `position` and gives its decoding time as it leaves;
// `pts` unknown unless given.
int64_t Mended(TimeJoints* joints, const TwoStreams& streams, const Read& read, int64_t position,
               int64_t pts = AV_NOPTS_VALUE, int64_t* ptsOut = nullptr) {
    AVPacket* packet = av_packet_alloc();
    packet->stream_index = read.stream;
    packet->dts = read.dts;
    packet->pts = pts;
    packet->duration = read.duration;
    packet->pos = position;
    joints->Mend(packet, streams[read.stream]);
    // Mend changes the packet in place, so its times have to be copied out before the packet is
    // freed.
    const int64_t dts = packet->dts;
    if (ptsOut != nullptr) *ptsOut = packet->pts;
    av_packet_free(&packet);
    return dts;
}

class TimeJointsTest : public testing::TestWithParam<JointCase> {};

TEST_P(TimeJointsTest, TimesAreMendedAsTheFileIsRead) {
    TwoStreams streams;
    TimeJoints joints(2, 0);
    int64_t position = 0;
    for (const Read& read : GetParam().reads) {
        // Every packet gets a later position than the one before, so none looks like a packet read
        // again.
        position += 100;
        EXPECT_EQ(Mended(&joints, streams, read, position), read.mended)
            << (read.stream == kSound ? "sound" : "pictures") << " at " << read.dts << " ms, position " << position;
    }
}

// At the joint the latest end is 80 ms (pictures, 40 + 40), so 80 is added to both streams and
// sound at 20 leaves at 100. In the shared gap the latest end is 40, so 30000 becomes 40 + 10000 =
// 10040, and the same move of 19960 takes 30020 to 10060. Sound that skips to 29000 alone stays,
// as pictures run on to 30000.
INSTANTIATE_TEST_SUITE_P(Files, TimeJointsTest,
    testing::Values(
        JointCase{"TimesThatGoOnStay",
                  {{kSound, 0, 20, 0}, {kPictures, 0, 40, 0}, {kSound, 20, 20, 20}, {kPictures, 40, 40, 40}, {kSound, 40, 20, 40}}},
        JointCase{"AJointThatRunsBackMovesEveryStreamOnAfterTheLatestEnd",
                  {{kSound, 0, 20, 0}, {kPictures, 0, 40, 0}, {kSound, 20, 20, 20}, {kSound, 40, 20, 40}, {kPictures, 40, 40, 40},
                   {kSound, 0, 20, 80}, {kPictures, 0, 40, 80}, {kSound, 20, 20, 100}, {kPictures, 40, 40, 120}}},
        JointCase{"SoundThatRunsBackByLessThanADevicePeriodIsLeftToTheRenderers",
                  {{kSound, 0, 20, 0}, {kSound, 20, 20, 20}, {kSound, 10, 20, 10}, {kSound, 30, 20, 30}}},
        JointCase{"PicturesThatRunBackByTheirReorderingStay",
                  {{kPictures, 0, 40, 0}, {kPictures, 200, 40, 200}, {kPictures, 80, 40, 80}, {kPictures, 120, 40, 120}}},
        JointCase{"AGapInEveryStreamIsShortenedToTenSecondsInAllOfThem",
                  {{kSound, 0, 20, 0}, {kPictures, 0, 40, 0}, {kSound, 30000, 20, 10040}, {kPictures, 30000, 40, 10040},
                   {kSound, 30020, 20, 10060}}},
        JointCase{"AGapInTheSoundWhileThePicturesGoOnStaysWhole",
                  {{kSound, 0, 20, 0}, {kPictures, 0, 10000, 0}, {kPictures, 10000, 10000, 10000},
                   {kPictures, 20000, 10000, 20000}, {kSound, 29000, 20, 29000}}},
        JointCase{"ALateStartOfTheSoundAloneIsShortenedToTenSeconds", {{kSound, 25000, 20, 10000}, {kSound, 25020, 20, 10020}}}),
    [](const testing::TestParamInfo<JointCase>& info) { return std::string(info.param.name); });

// A file joined once: sound at 0-60 ms, then again from 0, moved on to 60 ms.
TEST(TimeJoints, APacketReadAgainAfterASeekGetsTheMoveItHadAndSeeksGoByTheFilesOwnTimes) {
    TwoStreams streams;
    TimeJoints joints(2, 0);
    // The packets lie at positions 100, 120 and 140, and the last one ends at 60 ms, which is
    // where the second stretch is put.
    for (const int64_t at : {0, 20, 40}) Mended(&joints, streams, {kSound, at, 20, 0}, 100 + at);
    EXPECT_EQ(Mended(&joints, streams, {kSound, 0, 20, 0}, 500), 60);
    EXPECT_EQ(Mended(&joints, streams, {kSound, 20, 20, 0}, 520), 80);
    constexpr REFERENCE_TIME kMillisecond = UNITS / 1000;
    // 70 ms lies past the joint at 60, so the move of 60 is taken off again and leaves 10; 30 ms
    // lies before it and stays.
    EXPECT_EQ(joints.FileTimeOf(70 * kMillisecond), 10 * kMillisecond) << "after the joint";
    EXPECT_EQ(joints.FileTimeOf(30 * kMillisecond), 30 * kMillisecond) << "before it";
    // Restart takes the time as mended, not as the file has it. The packet at position 500 must
    // then get its old move of 60 and not count as another joint.
    joints.Restart(70 * kMillisecond);
    EXPECT_EQ(Mended(&joints, streams, {kSound, 0, 20, 0}, 500), 60) << "the stretch after the joint";
    // Back before the joint, the same file time of 0 comes out as 0 at position 100, where it gave
    // 60 at position 500.
    joints.Restart(0);
    EXPECT_EQ(Mended(&joints, streams, {kSound, 0, 20, 0}, 100), 0) << "the stretch before it";
    EXPECT_EQ(Mended(&joints, streams, {kSound, 20, 20, 0}, 120), 20);
}

TEST(TimeJoints, APresentationTimeFarFromItsDecodingTimeIsTakenAtIt) {
    TwoStreams streams;
    TimeJoints joints(2, 0);
    int64_t pts = 0;
    Mended(&joints, streams, {kPictures, 0, 40, 0}, 100, 80, &pts);
    EXPECT_EQ(pts, 80) << "a picture decoded ahead of its turn";
    // The presentation time is an hour past the decoding time of 40 ms and is replaced by it; the
    // 80 ms lead of the packet before was kept.
    Mended(&joints, streams, {kPictures, 40, 40, 0}, 200, 40 + 3600 * 1000, &pts);
    EXPECT_EQ(pts, 40) << "an hour after it is damage";
}

TEST(TimeJoints, TimesAtTheEndsOfTheRangeNeitherOverflowNorMoveTheOthers) {
    TwoStreams streams;
    TimeJoints joints(2, 0);
    Mended(&joints, streams, {kSound, 0, 20, 0}, 100);
    // INT64_MIN itself is left out because it is AV_NOPTS_VALUE, an unknown time. INT64_MAX / 1000
    // fits as milliseconds but overflows once converted to units of 100 ns, while 2^45 still fits.
    for (const int64_t extreme : {INT64_MAX, INT64_MIN + 1, INT64_MAX / 1000, INT64_MIN / 1000, int64_t{1} << 45, -(int64_t{1} << 45)}) {
        // The duration is at its maximum as well, so adding it to any positive time would
        // overflow.
        Mended(&joints, streams, {kSound, extreme, INT64_MAX, 0}, 200, extreme);
    }
    // The first packet, at 0 ms, was read before the extremes, and its stretch must still map to
    // itself.
    EXPECT_EQ(joints.FileTimeOf(0), 0);
}

}  // namespace
