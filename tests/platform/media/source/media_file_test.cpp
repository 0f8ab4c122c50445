/*
 * Writes media files, healthy and broken, and checks how MediaFile opens them and deals out their
 * packets. The first group covers what is known after opening: tags, streams and duration. The
 * second reads packets, where one reading position in the file serves several streams: packets met
 * while looking for another stream wait in a queue, and the use set for each stream decides what
 * is held. The last group covers names, special files and damaged data, where the result code and
 * the reason text are both part of what callers rely on.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>
#include <map>
#include <utility>

#include "platform/dshow/errors.h"
#include "platform/media/source/detail/media_file.h"
#include "platform/media/source/ffmpeg_error.h"
#include "tests/support/broken_media.h"
#include "tests/support/film_media.h"
#include "tests/support/test_media.h"

namespace {

// Holds the scratch directory for the files of one test. Make reports a failed write and still
// returns the path, so the open that follows fails too.
class MediaFileTest : public testing::Test {
protected:
    std::string Make(const std::string& name, const MediaRecipe& recipe) {
        std::string error;
        const std::string path = scratch.File(name);
        EXPECT_TRUE(WriteTestMedia(path, recipe, &error)) << error;
        return path;
    }
    ScratchDirectory scratch;
};

TEST_F(MediaFileTest, ReadsTagsOfTheFileAndFailsForAbsentOnes) {
    MediaRecipe recipe = AudioRecipe("wav", "pcm_s16le");
    recipe.tags = {{"title", "Song"}, {"artist", "Band"}, {"comment", "Notes"}, {"copyright", "2024 Us"}};
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(Make("tags.wav", recipe), &file, nullptr), S_OK);
    std::string value;
    for (const auto& [key, expected] : recipe.tags) {
        EXPECT_TRUE(file->Tag(key.c_str(), &value)) << key;
        EXPECT_EQ(value, expected);
    }
    // The false result is what tells an absent tag from an empty one.
    EXPECT_FALSE(file->Tag("album", &value));
}

// A Matroska file whose audio track was titled "English" once showed "Title: English".
TEST_F(MediaFileTest, TheMediaTagsAreTheContainersAndAStreamsOnlyWhereItIsTheFilesOneStream) {
    struct Case {
        const char* name;
        MediaRecipe recipe;
        const char* title;  // null: none
    };
    // Keeps the two sets of tags apart, since where a title is stored is the point of the cases:
    // tags go to the container and audioTags to the audio track. The video stream decides whether
    // that track is the file's only one.
    const auto recipe = [](const char* container, const char* encoder, std::map<std::string, std::string> tags,
                           std::map<std::string, std::string> audioTags, bool withVideo) {
        MediaRecipe made = AudioRecipe(container, encoder, "", 44100, 2, 0.5);
        made.tags = std::move(tags);
        made.audioTags = std::move(audioTags);
        made.withVideo = withVideo;
        return made;
    };
    const Case cases[] = {
        {"the file's title, not its track's", recipe("matroska", "flac", {{"title", "Film"}}, {{"title", "English"}}, true),
         "Film"},
        {"a track's title with others beside it", recipe("matroska", "flac", {}, {{"title", "English"}}, true), nullptr},
        {"the one stream's tags stand for the file's", recipe("matroska", "flac", {}, {{"title", "Song"}}, false),
         "Song"},
        {"Ogg keeps the file's tags on its stream", recipe("ogg", "libvorbis", {{"title", "Song"}}, {}, false), "Song"},
        {"FLAC", recipe("flac", "flac", {{"title", "Song"}}, {}, false), "Song"},
    };
    for (const Case& c : cases) {
        // Encoders depend on how FFmpeg was built, so a case whose encoder is missing is passed
        // over and the others still run.
        if (!EncoderAvailable(c.recipe.audioEncoder)) continue;
        std::unique_ptr<MediaFile> file;
        ASSERT_EQ(MediaFile::Open(Make("tagged." + c.recipe.container, c.recipe), &file, nullptr), S_OK) << c.name;
        const std::string expected = c.title != nullptr ? c.title : "(none)";
        // Begins with the text expected when there is no title, so a Tag call that finds nothing
        // must also leave the string as it was.
        std::string value = "(none)";
        file->Tag("title", &value);
        EXPECT_EQ(value, expected) << c.name;
        // The list of all tags must follow the same rule as the lookup of one: a track's title
        // hidden from Tag must not turn up here.
        const auto tags = file->Tags();
        const auto title = std::find_if(tags.begin(), tags.end(), [](const auto& tag) { return tag.first == "title"; });
        EXPECT_EQ(title != tags.end() ? title->second : "(none)", expected) << c.name << ": every tag";
    }
}

TEST_F(MediaFileTest, ReportsDurationAndStreams) {
    MediaRecipe recipe = AudioRecipe("mp4", "aac");
    recipe.seconds = 1.0;
    recipe.withVideo = true;
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(Make("movie.mp4", recipe), &file, nullptr), S_OK);
    ASSERT_GE(file->AudioStream(), 0);
    ASSERT_GE(file->VideoStream(), 0);
    EXPECT_EQ(file->Stream(file->AudioStream())->codecpar->codec_type, AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(file->Stream(file->VideoStream())->codecpar->codec_type, AVMEDIA_TYPE_VIDEO);
    // Durations are in 100-nanosecond units, 10,000,000 to the second. The margin leaves room for
    // AAC, which stores whole frames of 1024 samples and so rarely ends exactly on the second.
    EXPECT_NEAR(static_cast<double>(file->Duration()) / UNITS, 1.0, 0.1);
}

TEST_F(MediaFileTest, CoverArtIsNeverTheVideoStream) {
    if (!EncoderAvailable("libmp3lame")) GTEST_SKIP() << "no MP3 encoder";
    MediaRecipe recipe = AudioRecipe("mp3", "libmp3lame");
    recipe.withCoverArt = true;
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(Make("cover.mp3", recipe), &file, nullptr), S_OK);
    EXPECT_GE(file->AudioStream(), 0);
    // FFmpeg presents an attached picture as a video stream, so picking the first video stream
    // would find the cover. -1 means that there is no video.
    EXPECT_EQ(file->VideoStream(), -1);
}

// A canonical 44-byte header: 16-bit stereo PCM at 48 kHz around the given bytes.
std::vector<uint8_t> PcmWav(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> wav;
    const auto text = [&](const char* four) { wav.insert(wav.end(), four, four + 4); };
    // Writes the low byte first, as RIFF wants, whatever the machine's own byte order: 48000 is
    // 0xBB80 and becomes 80 BB 00 00.
    const auto number = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    text("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so 44 bytes of header count as 36.
    number(static_cast<uint32_t>(36 + data.size()), 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2);  // PCM
    number(2, 2);
    number(48000, 4);
    // Bytes in a second, 192000, followed by the bytes in one frame: two channels of two bytes
    // make 4. These must agree with the rate, channels and bits around them.
    number(48000 * 4, 4);
    number(4, 2);
    number(16, 2);
    text("data");
    number(static_cast<uint32_t>(data.size()), 4);
    wav.insert(wav.end(), data.begin(), data.end());
    return wav;
}

TEST_F(MediaFileTest, CompressedAudioStoredAsPcmInAWavIsStillFound) {
    // A plain AC-3 stream, put behind a header that calls it PCM. Played as the header says it
    // would be noise, so the open has to go by the data.
    const std::vector<uint8_t> ac3 = ReadBytes(Make("sound.ac3", AudioRecipe("ac3", "ac3", "", 48000, 2, 2.0)));
    ASSERT_FALSE(ac3.empty());
    const std::string path = scratch.File("ac3.wav");
    ASSERT_TRUE(WriteBytes(path, PcmWav(ac3)));
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(path, &file, nullptr), S_OK);
    ASSERT_GE(file->AudioStream(), 0);
    // The codec found must be AC-3 and not the 16-bit PCM that the header declares.
    EXPECT_EQ(file->Stream(file->AudioStream())->codecpar->codec_id, AV_CODEC_ID_AC3);
}

TEST_F(MediaFileTest, NameWithColonOpensAsLocalFile) {
    const std::string path = Make("10:30.wav", AudioRecipe("wav", "pcm_u8"));
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The name must be relative for this test: FFmpeg takes what stands before a colon as a
    // protocol, but an absolute path starts with a slash and would hide the problem. Hence the
    // change into the scratch directory.
    ASSERT_EQ(chdir(scratch.Path().c_str()), 0);
    std::unique_ptr<MediaFile> file;
    const HRESULT result = MediaFile::Open("10:30.wav", &file, nullptr);
    // The working directory belongs to the whole process, so it is put back before the result is
    // checked; a failed open then doesn't leave later tests in a directory about to be removed.
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(result, S_OK);
    EXPECT_TRUE(file);
}

TEST_F(MediaFileTest, UrlsAndOtherProtocolsAreMissingFiles) {
    // Each of these has a meaning to FFmpeg as a protocol. Here they must be taken as names of
    // local files, which don't exist, so the answer is "file not found" and not a network or
    // format error.
    for (const char* name : {"http://127.0.0.1:9/a.wav", "pipe:0", "concat:a.wav|b.wav", "data:audio/wav;base64,AAAA"}) {
        std::unique_ptr<MediaFile> file;
        std::string reason;
        EXPECT_EQ(MediaFile::Open(name, &file, &reason), STG_E_FILENOTFOUND) << name << ": " << reason;
        EXPECT_FALSE(file);
    }
}

TEST_F(MediaFileTest, UnreadableDataFailsCleanly) {
    const std::string path = scratch.File("noise.bin");
    std::vector<uint8_t> noise(4096);
    // The multiplication comes before the shift, so byte 1 is 7919 >> 3 = 989, stored as 221. The
    // pattern looks random but is the same on every run.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
    ASSERT_TRUE(WriteBytes(path, noise));
    std::unique_ptr<MediaFile> file;
    std::string reason;
    // Just failure is required, not a certain code, as what the library makes of such bytes may
    // differ; a reason must be given all the same.
    EXPECT_TRUE(FAILED(MediaFile::Open(path, &file, &reason)));
    EXPECT_FALSE(reason.empty());
}

TEST_F(MediaFileTest, PacketsOfTwoStreamsReadSeparately) {
    MediaRecipe recipe = AudioRecipe("mp4", "aac");
    recipe.withVideo = true;
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(Make("both.mp4", recipe), &file, nullptr), S_OK);
    const int audio = file->AudioStream();
    const int video = file->VideoStream();
    // Both streams are switched on before the first read, since packets of a stream that isn't
    // wanted need not be held for later.
    file->SetStreamRead(audio, true);
    file->SetStreamRead(video, true);
    PacketOwner packet(av_packet_alloc());
    int videoPackets = 0;
    // Runs through the whole file for the video alone, which takes the reading position to the end
    // before any audio is asked for.
    while (file->ReadPacket(video, packet.get()) == 0) {
        EXPECT_EQ(packet->stream_index, video);
        ++videoPackets;
        av_packet_unref(packet.get());
    }
    int audioPackets = 0;
    // Nothing is left to read from the file, so these packets can come just from the queue filled
    // by the loop above.
    while (file->ReadPacket(audio, packet.get()) == 0) {
        EXPECT_EQ(packet->stream_index, audio);
        ++audioPackets;
        av_packet_unref(packet.get());
    }
    EXPECT_EQ(videoPackets, 10);
    // Forty AAC packets of 1024 samples hold 40960 samples; losing those passed over in the video
    // loop would leave next to none.
    EXPECT_GE(audioPackets, 40) << "the audio read while looking for video waited in its queue";
}

// The media time of the first waiting packet of `stream`, read as its reader would.
double FirstPacketSeconds(MediaFile& file, int stream) {
    // Takes the packet out of the queue, so a second call reports the next one. A failed read or a
    // stamp without a media time gives -1, which can't be mistaken for the times expected below.
    PacketOwner packet(av_packet_alloc());
    REFERENCE_TIME time = -1;
    if (file.ReadPacket(stream, packet.get()) != 0 || !file.MediaTimeOf(stream, packet->pts, &time)) return -1.0;
    return static_cast<double>(time) / UNITS;
}

// A track switched to starts where the others are: its packets waited while the file was
// read for the other one, the last five seconds of them; and what a track had read before
// the switch waits again for a switch back.
TEST_F(MediaFileTest, AKeptStreamHoldsTheLastFiveSecondsOfItsPacketsAndAReadOneItsOwnToo) {
    FilmRecipe recipe;
    recipe.withVideo = false;
    recipe.seconds = 12.0;
    recipe.audio = {Tone(300.0), Tone(900.0)};
    std::string error;
    ASSERT_TRUE(WriteFilm(scratch.File("tracks.mkv"), recipe, &error)) << error;
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(scratch.File("tracks.mkv"), &file, nullptr), S_OK);
    ASSERT_EQ(file->AudioStreams().size(), 2u);
    const int first = file->AudioStreams()[0];
    const int second = file->AudioStreams()[1];
    // The first track is read and what it has read is kept as well; the second is never asked for
    // in the loop below and its packets just collect.
    file->SetStreamUse(first, MediaFile::StreamUse::ReadAndKept);
    file->SetStreamUse(second, MediaFile::StreamUse::Kept);
    PacketOwner packet(av_packet_alloc());
    REFERENCE_TIME time = 0;
    // Stops at the first packet of 10 seconds or later and leaves that one in `packet`, which is
    // why it is released further down, before the packet is used again.
    while (file->ReadPacket(first, packet.get()) == 0 && file->MediaTimeOf(first, packet->pts, &time) && time < 10 * UNITS) {
        av_packet_unref(packet.get());
    }
    // Reading stopped at 10 seconds and five are kept, so the oldest packet still waiting is at 10
    // - 5 = 5.
    EXPECT_NEAR(FirstPacketSeconds(*file, second), 5.0, 0.1) << "the kept stream's last five seconds";
    file->SetStreamUse(first, MediaFile::StreamUse::Kept);
    file->SetStreamUse(second, MediaFile::StreamUse::Read);
    // A switch back at 8 seconds: the first track still holds about 5 to 10, and what lies before
    // the switch point is dropped so that it starts there and doesn't repeat three seconds.
    file->DropWaitingBefore(first, 8 * UNITS);
    file->SetStreamUse(first, MediaFile::StreamUse::Read);
    EXPECT_NEAR(FirstPacketSeconds(*file, first), 8.0, 0.03) << "what the first track had read waits again";
    // Off also gives up what was waiting: packets up to 10 seconds were there a moment ago, and
    // the next read must find none.
    file->SetStreamUse(first, MediaFile::StreamUse::Off);
    av_packet_unref(packet.get());
    EXPECT_NE(file->ReadPacket(first, packet.get()), 0) << "turned off, nothing waits";
}

// Subtitles come as the file is read for the sound and the pictures; their own reader waits
// for them instead of reading the file ahead.
TEST_F(MediaFileTest, ATakerWaitsForThePacketsOthersReadAndEndsWithTheFileOrWhenCancelled) {
    FilmRecipe recipe;
    recipe.withVideo = false;
    recipe.seconds = 3.0;
    recipe.audio = {Tone(300.0)};
    recipe.text = {TextTrack("subrip", {{1.0, 2.0, "one"}})};
    std::string error;
    ASSERT_TRUE(WriteFilm(scratch.File("lines.mkv"), recipe, &error)) << error;
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(scratch.File("lines.mkv"), &file, nullptr), S_OK);
    ASSERT_EQ(file->SubtitleStreams().size(), 1u);
    const int audio = file->AudioStream();
    const int lines = file->SubtitleStreams()[0];
    file->SetStreamUse(audio, MediaFile::StreamUse::Read);
    file->SetStreamUse(lines, MediaFile::StreamUse::Kept);
    // Shared with the taking threads by reference, so it is atomic and must outlive them; each
    // future is waited for before the test ends.
    std::atomic<bool> cancel{false};
    auto taken = std::async(std::launch::async, [&] {
        PacketOwner packet(av_packet_alloc());
        std::vector<int> results;
        // Asks twice for a track that has one line: the first call should get it, the second
        // should end with the file.
        for (int i = 0; i < 2; ++i) results.push_back(file->TakePacket({lines}, packet.get(), cancel));
        return results;
    });
    // A timeout is the right outcome. Nobody has read the file yet, and a taker that read it on
    // its own would have finished within 200 ms.
    EXPECT_EQ(taken.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "nothing read yet";
    // Reading the sound passes the subtitle packet on the way, which hands it to the waiting
    // thread; reaching the end of the file then ends its second wait.
    PacketOwner packet(av_packet_alloc());
    while (file->ReadPacket(audio, packet.get()) == 0) av_packet_unref(packet.get());
    const std::vector<int> results = taken.get();
    EXPECT_EQ(results[0], 0) << "the line";
    EXPECT_LT(results[1], 0) << "then the end of the file";
    auto cancelled = std::async(std::launch::async, [&] {
        // Goes back to the start first. At the end of the file the wait could end for that reason,
        // as it did above, and the test would not show that cancelling works.
        file->Seek(0);
        PacketOwner waiting(av_packet_alloc());
        return file->TakePacket({lines}, waiting.get(), cancel);
    });
    // Gives the thread time to enter its wait, so that the wake-up is tested and not just the
    // check of the flag on entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The flag is set before the wake-up: a taker woken first could find it still false and go
    // back to waiting.
    cancel = true;
    file->WakeTakers();
    EXPECT_LT(cancelled.get(), 0);
}

// A FIFO without a writer once blocked the open forever.
TEST_F(MediaFileTest, WhatIsNotARegularFileIsRefusedAtOnce) {
    const std::string fifo = scratch.File("fifo.ogg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Named like a media file, so that the refusal must come from what it is and not from its
    // extension.
    const std::string directory = scratch.File("folder.wav");
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    struct Case {
        std::string path;
        HRESULT result;
        const char* reason;
    };
    const Case cases[] = {
        {fifo, E_FILE_NOT_REGULAR, "is not a regular file"},
        {"/dev/zero", E_FILE_NOT_REGULAR, "is not a regular file"},
        {directory, E_FILE_IS_DIRECTORY, "is a directory"},
    };
    // The reason is compared in full, so a change of wording has to be made here too. A directory
    // has a code and text of its own, apart from the pipe and the endless device.
    for (const Case& c : cases) {
        std::unique_ptr<MediaFile> file;
        std::string reason;
        EXPECT_EQ(MediaFile::Open(c.path, &file, &reason), c.result) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_FALSE(file);
    }
}

// The library answers "out of memory" for a chunk that claims gigabytes; that was reported
// as the machine's fault.
TEST_F(MediaFileTest, AFileThatCannotBeReadIsCalledDamaged) {
    const std::vector<uint8_t> good = WavFile(WavFields{}, SinePcm16(4800, 2, 48000));
    std::vector<uint8_t> claimsTwoGigabytes = good;
    // 2147483632 bytes, just under 2 GB and still positive as a signed 32-bit number, so it isn't
    // turned down merely for its sign.
    const uint32_t claim = 0x7FFFFFF0u;
    // Offset 16 follows "RIFF", the file size, "WAVE" and "fmt ", four bytes each. The bytes are
    // copied in the machine's order, which matches the file on little-endian machines.
    std::memcpy(&claimsTwoGigabytes[16], &claim, sizeof claim);  // the format chunk's size
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"format chunk claims 2 GB", claimsTwoGigabytes},
    };
    for (const auto& [name, bytes] : cases) {
        const std::string path = scratch.File("damaged.wav");
        ASSERT_TRUE(WriteBytes(path, bytes));
        std::unique_ptr<MediaFile> file;
        std::string reason;
        EXPECT_EQ(MediaFile::Open(path, &file, &reason), VFW_E_INVALID_FILE_FORMAT) << name;
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // the reason begins with the sentence; details may follow it.
        EXPECT_EQ(reason.rfind("the file is damaged or not a media file", 0), 0u) << name << ": " << reason;
    }
}

// 2^56 samples at 48 kHz last longer than 100-nanosecond units can count.
TEST_F(MediaFileTest, ADurationThatDoesNotFitIsUnknown) {
    const std::string path = scratch.File("huge.rf64.wav");
    // The header claims 2^56 samples while 4800 frames are there. At 48 kHz the claim is about
    // 1.5e12 seconds, or 1.5e19 units, and a signed 64-bit number ends near 9.2e18.
    ASSERT_TRUE(WriteBytes(path, Rf64File(uint64_t{1} << 56, SinePcm16(4800, 2, 48000))));
    std::unique_ptr<MediaFile> file;
    ASSERT_EQ(MediaFile::Open(path, &file, nullptr), S_OK);
    // Zero stands for an unknown duration. The file still opens, since its sound can be played
    // without one.
    EXPECT_EQ(file->Duration(), 0);
    REFERENCE_TIME time = 0;
    EXPECT_FALSE(file->MediaTimeOf(file->AudioStream(), AV_NOPTS_VALUE, &time));
    EXPECT_FALSE(file->MediaTimeOf(file->AudioStream(), INT64_MAX, &time)) << "a stamp whose media time overflows";
    // Ordinary stamps must still convert in the same file: 48000 ticks of 1/48000 second are one
    // second, 10,000,000 units.
    ASSERT_TRUE(file->MediaTimeOf(file->AudioStream(), 48000, &time));
    EXPECT_EQ(time, UNITS);
}

}  // namespace
