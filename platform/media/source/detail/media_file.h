// An open local media file: its streams, tags and duration, and the packets of the streams
// that are being read, with their times mended where the file's own jump (TimeJoints).
// Packets of one stream may be read on one thread while those of another are read on a second: reading the file is serialised inside, and a packet that belongs to
// another stream being read waits in that stream's queue. A stream may also be kept without
// being read: the last few seconds of its packets wait, so that a track switched to starts
// where the others are, and a sparse stream (subtitles) is taken as the other readers read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/dshow/reference_time.h"
#include "platform/media/source/detail/ffmpeg_owners.h"
#include "platform/media/source/detail/time_joints.h"
#include "platform/media/source/file_input.h"

class MediaFile {
public:
    // Opens the file with the given name bytes as a local regular file only (FileInput; an
    // absolute "file:" URL names it to FFmpeg) and reads its stream information. On success
    // *file owns the new object; on failure it is empty and the result says why: a result of
    // FileInput::Open, or VFW_E_INVALID_FILE_FORMAT when reading the opened file failed
    // (whatever the library's error, even "out of memory" for a chunk that claims gigabytes),
    // with a text in *reason when that is not null.
    static HRESULT Open(const std::string& nameBytes, std::unique_ptr<MediaFile>* file, std::string* reason);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // The audio stream to play first (the one flagged default, else the first) and the best
    // video stream, or -1. Cover art (an attached picture) never counts as video.
    int AudioStream() const { return audioStream; }
    int VideoStream() const { return videoStream; }
    // Every audio and every subtitle stream, in the file's order.
    const std::vector<int>& AudioStreams() const { return audioStreams; }
    const std::vector<int>& SubtitleStreams() const { return subtitleStreams; }
    const AVStream* Stream(int index) const { return format->streams[index]; }
    int StreamCount() const { return static_cast<int>(format->nb_streams); }

    // The length of the media, 0 when the file does not say or states one that is negative
    // or does not fit.
    REFERENCE_TIME Duration() const;
    // The media time at which the file states that the audio stream ends: by the stream's own
    // length, else the file's when it has no pictures; 0 when it does not say or only guesses
    // from its bit rate.
    REFERENCE_TIME StatedAudioEnd(int index) const;

    // The value of a tag of the media; false when it has none. The key is compared without
    // regard to case. The media's tags are the container's, or, where the container has
    // none and the file one stream (cover art aside), that stream's.
    bool Tag(const char* key, std::string* value) const;
    // The starts of the file's chapters in media time, ascending, each once; one that lies
    // before the start of the media counts as its start, one whose time is unknown or does
    // not fit is left out.
    std::vector<REFERENCE_TIME> ChapterStarts() const;
    // Every tag of the media, without the containers' own bookkeeping (encoder, brands,
    // statistics).
    std::vector<std::pair<std::string, std::string>> Tags() const;

    // What becomes of the stream's packets as the file is read: none are demuxed; the last
    // kKeptTime of them wait (from the stream's newest packet on); all of them wait until
    // read; or they are read and the last kKeptTime of those read are kept as well, to wait
    // again once the stream is only kept (a track switched away from, and back to soon).
    // Packets that wait stay when a stream changes between these; they go when it is turned
    // off. Not while the stream's own reader reads.
    enum class StreamUse { Off, Kept, Read, ReadAndKept };
    static constexpr REFERENCE_TIME kKeptTime = 5 * UNITS;
    void SetStreamUse(int index, StreamUse use);
    void SetStreamRead(int index, bool read) { SetStreamUse(index, read ? StreamUse::Read : StreamUse::Off); }
    // Drops the waiting packets of the stream that start before `mediaTime`, so that a track
    // switched to is not decoded from further back than it needs.
    void DropWaitingBefore(int index, REFERENCE_TIME mediaTime);

    // The next packet of the stream into `packet` (owned by the caller) and 0, or a negative
    // error value at the end of the file or when it cannot be read further. The times of
    // every packet of a stream in use are mended as it is read: time runs on across the
    // file's joints, and a gap in every stream at once lasts at most TimeJoints::kLongestGap.
    // Any thread.
    int ReadPacket(int index, AVPacket* packet);
    // The next waiting packet of any of the streams, without reading the file for them: waits
    // until the readers of other streams have read one, and returns 0 (the packet's
    // stream_index says whose it is); a negative error value at the end of the file or once
    // `cancel` is true (set it, then call WakeTakers). Any thread.
    int TakePacket(const std::vector<int>& streams, AVPacket* packet, const std::atomic<bool>& cancel);
    void WakeTakers();

    // Moves every stream read to the last key frame at or before `position` (media time
    // from the start, as mended: the file's own time of a stretch after a joint that has
    // been read) and drops the packets that waited. Not while reading.
    HRESULT Seek(REFERENCE_TIME position);

    // Converts a time stamp of the stream to media time from the start of the file (the
    // earliest start of the chosen audio and video streams); false for a stamp that is
    // unknown or whose media time does not fit. And back, saturated.
    bool MediaTimeOf(int index, int64_t timestamp, REFERENCE_TIME* mediaTime) const;
    int64_t TimestampOf(int index, REFERENCE_TIME mediaTime) const;

private:
    MediaFile(std::unique_ptr<FileInput> input, InputFormatOwner format);
    const AVDictionary* TagSource() const;

    std::unique_ptr<FileInput> input;  // outlives the format context that reads through it
    InputFormatOwner format;
    // Under readLock: queues a packet read for another stream that waits for it, or drops it.
    void KeepPacket(AVPacket* packet);
    // Under readLock: a packet handed to the stream's reader; kept for ReadAndKept.
    void NoteHanded(int index, const AVPacket& packet);
    // Drops the oldest packets until the queue holds the last kKeptTime of it.
    void Trim(std::deque<PacketOwner>* queue) const;
    REFERENCE_TIME PacketTime(const AVPacket& packet) const;
    void DropWaiting(int index);

    int audioStream = -1;
    int videoStream = -1;
    std::vector<int> audioStreams;
    std::vector<int> subtitleStreams;
    REFERENCE_TIME origin = 0;  // the start of the file, in the streams' time
    std::mutex readLock;
    std::condition_variable packetKept;  // a kept stream's packet waits, or the file ended
    std::vector<std::deque<PacketOwner>> waiting;  // per stream; empty for a stream off
    std::vector<std::deque<PacketOwner>> handed;   // per stream read and kept: the last read
    std::vector<StreamUse> streamUse;
    bool fileEnded = false;
    TimeJoints joints;
};
