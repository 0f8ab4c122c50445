// An open local media file: its streams, tags and duration, and the packets of the streams
// that are being read, with their times mended where the file's own jump (TimeJoints). Packets
// of one stream may be read on one thread while those of another are read on a second:
// reading the file is serialised inside, and a packet that belongs to another stream being
// read waits in that stream's queue.
#pragma once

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

    // The best audio and video stream, or -1. Cover art (an attached picture) never counts
    // as video.
    int AudioStream() const { return audioStream; }
    int VideoStream() const { return videoStream; }
    const AVStream* Stream(int index) const { return format->streams[index]; }

    // The length of the media, 0 when the file does not say or states one that is negative
    // or does not fit.
    REFERENCE_TIME Duration() const;
    // The media time at which the file states that its audio stream ends: by the stream's own
    // length, else the file's when it has no pictures; 0 when it does not say or only guesses
    // from its bit rate.
    REFERENCE_TIME StatedAudioEnd() const;

    // The value of a tag of the media; false when it has none. The key is compared without
    // regard to case. The media's tags are the container's, or, where the container has
    // none and the file one stream (cover art aside), that stream's.
    bool Tag(const char* key, std::string* value) const;
    // Every tag of the media, without the containers' own bookkeeping (encoder, brands,
    // statistics).
    std::vector<std::pair<std::string, std::string>> Tags() const;

    // Starts or stops keeping packets of the stream for ReadPacket. Not while reading.
    void SetStreamRead(int index, bool read);

    // The next packet of the stream into `packet` (owned by the caller) and 0, or a negative
    // error value at the end of the file or when it cannot be read further. Its times are
    // mended: time runs on across the file's joints, and a gap in every stream at once lasts
    // at most TimeJoints::kLongestGap. Any thread.
    int ReadPacket(int index, AVPacket* packet);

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
    int audioStream = -1;
    int videoStream = -1;
    REFERENCE_TIME origin = 0;  // the start of the file, in the streams' time
    std::mutex readLock;
    std::vector<std::deque<PacketOwner>> waiting;  // per stream; empty for a stream not read
    std::vector<bool> streamRead;
    bool fileEnded = false;
    TimeJoints joints;
};
