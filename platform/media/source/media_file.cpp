#include "platform/media/source/detail/media_file.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "platform/dshow/errors.h"
#include "platform/media/source/detail/local_file_url.h"
#include "platform/media/source/ffmpeg_error.h"

namespace {

// A WAV header describes its one stream completely. What FFmpeg reads beyond it for 16-bit PCM
// only looks for compressed audio stored as PCM samples (AC-3, DTS, MP3), which a few frames
// show: AC-3 within 8 KB, DTS within 16 KB. Left to itself the search reads 128 KB and runs
// every format's probe over it, 14 ms before the first sound.
constexpr int64_t kWavProbeBytes = 32 * 1024;

struct DictionaryOwner {
    AVDictionary* dictionary = nullptr;
    ~DictionaryOwner() { av_dict_free(&dictionary); }
};

constexpr const char* kUrlScheme = "file:";

// A time rescaled from a file's field; false when the field is unknown, or the result does
// not fit (the library then answers INT64_MIN).
bool Rescaled(int64_t value, AVRational from, AVRational to, int64_t* result) {
    if (value == AV_NOPTS_VALUE) return false;
    *result = av_rescale_q(value, from, to);
    return *result != INT64_MIN;
}

// A length from the file: positive and fitting, else 0 (unknown).
REFERENCE_TIME CheckedLength(int64_t value, AVRational from) {
    REFERENCE_TIME length = 0;
    return Rescaled(value, from, AVRational{1, UNITS}, &length) && length > 0 ? length : 0;
}

int64_t SaturatedSum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b < 0 ? INT64_MIN + 1 : INT64_MAX;
}

// The origin of media time: the earliest start among the streams that are played, so each
// keeps its offset from the other and nothing else (a subtitle, a data track) moves it; the
// file's own start when neither stream says, else 0.
REFERENCE_TIME Origin(const AVFormatContext& format, std::initializer_list<int> played) {
    bool found = false;
    REFERENCE_TIME earliest = 0;
    for (const int index : played) {
        REFERENCE_TIME start = 0;
        if (index < 0 || !Rescaled(format.streams[index]->start_time, format.streams[index]->time_base, AVRational{1, UNITS}, &start)) {
            continue;
        }
        earliest = found ? std::min(earliest, start) : start;
        found = true;
    }
    if (found) return earliest;
    REFERENCE_TIME start = 0;
    return Rescaled(format.start_time, AVRational{1, AV_TIME_BASE}, AVRational{1, UNITS}, &start) ? start : 0;
}

// A kept stream's packets whose times the file does not say are still bounded in number.
constexpr size_t kMaxKeptPackets = 2048;

// The first audio stream flagged default, else the first one; -1 without audio.
int FirstAudioStream(const std::vector<int>& audio, const AVFormatContext& format) {
    for (const int index : audio) {
        if (format.streams[index]->disposition & AV_DISPOSITION_DEFAULT) return index;
    }
    return audio.empty() ? -1 : audio.front();
}

// The video stream to show: the default one, else the largest picture; never an attached
// picture such as cover art, which is a single image and not a stream to play.
int BestVideoStream(const AVFormatContext& format) {
    int best = -1;
    int64_t bestScore = -1;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream* stream = format.streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        const int64_t area = static_cast<int64_t>(stream->codecpar->width) * stream->codecpar->height;
        const int64_t score = ((stream->disposition & AV_DISPOSITION_DEFAULT) ? INT64_C(1) << 40 : 0) + area;
        if (score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

// The containers' own bookkeeping, which is no tag of the media.
bool IsBookkeeping(const char* key) {
    static const char* const bookkeeping[] = {"encoder", "major_brand", "minor_version", "compatible_brands",
                                              "handler_name", "vendor_id", "duration", "bps", "number_of_frames",
                                              "number_of_bytes"};
    if (strncasecmp(key, "_statistics_", 12) == 0) return true;
    for (const char* known : bookkeeping) {
        if (strcasecmp(key, known) == 0) return true;
    }
    return false;
}

bool HasTags(const AVDictionary* dictionary) {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        if (!IsBookkeeping(entry->key)) return true;
    }
    return false;
}

// The file's one stream, cover art aside; -1 when it has none or several.
int OnlyStream(const AVFormatContext& format) {
    int only = -1;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        if ((format.streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) continue;
        if (only >= 0) return -1;
        only = static_cast<int>(i);
    }
    return only;
}

}  // namespace

HRESULT MediaFile::Open(const std::string& nameBytes, std::unique_ptr<MediaFile>* file, std::string* reason) {
    file->reset();
    const std::string url = LocalFileUrl(nameBytes);
    if (url.empty()) {
        if (reason != nullptr) *reason = "no file name";
        return STG_E_FILENOTFOUND;
    }
    std::unique_ptr<FileInput> input;
    RETURN_IF_FAILED(FileInput::Open(url.substr(std::strlen(kUrlScheme)), &input, reason));
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) return E_OUTOFMEMORY;
    raw->pb = input->Context();
    // The file is read through `pb`; the list still holds any file a format would open beside it.
    DictionaryOwner options;
    av_dict_set(&options.dictionary, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&raw, url.c_str(), nullptr, &options.dictionary);
    if (result >= 0) {
        InputFormatOwner owner(raw);
        // Only the stream analysis reads this far, so the limit can follow the format found.
        if (std::strcmp(owner->iformat->name, "wav") == 0) owner->probesize = kWavProbeBytes;
        result = avformat_find_stream_info(owner.get(), nullptr);
        if (result >= 0) file->reset(new MediaFile(std::move(input), std::move(owner)));
    }
    if (result >= 0) return S_OK;
    // The file opened as a regular file, so what failed was reading it: a header cut short
    // or a size that claims gigabytes, whatever error value the library gives.
    if (reason != nullptr) *reason = "the file is damaged or not a media file (" + FfmpegErrorText(result) + ")";
    return VFW_E_INVALID_FILE_FORMAT;
}

MediaFile::MediaFile(std::unique_ptr<FileInput> opened, InputFormatOwner context)
    : input(std::move(opened)), format(std::move(context)), joints(static_cast<int>(format->nb_streams), 0) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVMediaType type = format->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO) audioStreams.push_back(static_cast<int>(i));
        if (type == AVMEDIA_TYPE_SUBTITLE) subtitleStreams.push_back(static_cast<int>(i));
    }
    audioStream = FirstAudioStream(audioStreams, *format);
    videoStream = BestVideoStream(*format);
    origin = Origin(*format, {audioStream, videoStream});
    joints.Restart(origin);
    // Nothing is demuxed for a stream until it is read.
    for (unsigned i = 0; i < format->nb_streams; ++i) format->streams[i]->discard = AVDISCARD_ALL;
    waiting.resize(format->nb_streams);
    handed.resize(format->nb_streams);
    streamUse.assign(format->nb_streams, StreamUse::Off);
}

MediaFile::~MediaFile() = default;

REFERENCE_TIME MediaFile::Duration() const {
    const REFERENCE_TIME whole = CheckedLength(format->duration, AVRational{1, AV_TIME_BASE});
    if (whole > 0 || audioStream < 0) return whole;
    const AVStream* stream = format->streams[audioStream];
    return CheckedLength(stream->duration, stream->time_base);
}

REFERENCE_TIME MediaFile::StatedAudioEnd(int index) const {
    if (index < 0 || format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return 0;
    const AVStream* stream = format->streams[index];
    const REFERENCE_TIME length = CheckedLength(stream->duration, stream->time_base);
    REFERENCE_TIME start = 0;
    if (!MediaTimeOf(index, stream->start_time, &start)) start = 0;
    if (length > 0) return SaturatedSum(start, length);
    return videoStream < 0 ? Duration() : 0;
}

std::vector<REFERENCE_TIME> MediaFile::ChapterStarts() const {
    std::vector<REFERENCE_TIME> starts;
    for (unsigned int i = 0; i < format->nb_chapters; ++i) {
        const AVChapter* chapter = format->chapters[i];
        REFERENCE_TIME start = 0;
        REFERENCE_TIME mediaTime = 0;
        if (!Rescaled(chapter->start, chapter->time_base, AVRational{1, UNITS}, &start) ||
            __builtin_sub_overflow(start, origin, &mediaTime)) {
            continue;
        }
        starts.push_back(std::max<REFERENCE_TIME>(mediaTime, 0));
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

bool MediaFile::Tag(const char* key, std::string* value) const {
    const AVDictionaryEntry* entry = av_dict_get(TagSource(), key, nullptr, 0);
    if (entry == nullptr) return false;
    *value = entry->value;
    return true;
}

std::vector<std::pair<std::string, std::string>> MediaFile::Tags() const {
    std::vector<std::pair<std::string, std::string>> tags;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(TagSource(), "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        if (!IsBookkeeping(entry->key)) tags.emplace_back(entry->key, entry->value);
    }
    return tags;
}

// A stream's own tags describe the track (a Matroska audio track titled "English"), so the
// file's are the container's; only where the container has none and the file has that one
// stream do the stream's stand for it (Ogg and Opus keep a file's tags on its stream).
const AVDictionary* MediaFile::TagSource() const {
    if (HasTags(format->metadata)) return format->metadata;
    const int only = OnlyStream(*format);
    return only >= 0 ? format->streams[only]->metadata : nullptr;
}

void MediaFile::SetStreamUse(int index, StreamUse use) {
    std::lock_guard<std::mutex> guard(readLock);
    streamUse[index] = use;
    format->streams[index]->discard = use == StreamUse::Off ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    if (use == StreamUse::Off) DropWaiting(index);
    if (use == StreamUse::ReadAndKept) return;
    // What the reader had read waits again, before what was read for the stream since.
    waiting[index].insert(waiting[index].begin(), std::make_move_iterator(handed[index].begin()),
                          std::make_move_iterator(handed[index].end()));
    handed[index].clear();
    if (use == StreamUse::Kept) Trim(&waiting[index]);
}

void MediaFile::DropWaiting(int index) {
    waiting[index].clear();
    handed[index].clear();
}

void MediaFile::Trim(std::deque<PacketOwner>* queue) const {
    if (queue->empty()) return;
    const REFERENCE_TIME newest = PacketTime(*queue->back());
    while (queue->size() > kMaxKeptPackets ||
           (newest != INT64_MIN && queue->size() > 1 && PacketTime(*queue->front()) < newest - kKeptTime)) {
        queue->pop_front();
    }
}

void MediaFile::NoteHanded(int index, const AVPacket& packet) {
    if (streamUse[index] != StreamUse::ReadAndKept) return;
    PacketOwner kept(av_packet_alloc());
    if (!kept || av_packet_ref(kept.get(), &packet) < 0) return;
    handed[index].push_back(std::move(kept));
    Trim(&handed[index]);
}

void MediaFile::DropWaitingBefore(int index, REFERENCE_TIME mediaTime) {
    std::lock_guard<std::mutex> guard(readLock);
    std::deque<PacketOwner>& queue = waiting[index];
    // The last packet that starts before the time also holds audio after it.
    while (queue.size() > 1 && PacketTime(*queue[1]) <= mediaTime) queue.pop_front();
}

// The packet's media time; the earliest there is when the file does not say.
REFERENCE_TIME MediaFile::PacketTime(const AVPacket& packet) const {
    REFERENCE_TIME time = 0;
    const int64_t stamp = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    return MediaTimeOf(packet.stream_index, stamp, &time) ? time : INT64_MIN;
}

void MediaFile::KeepPacket(AVPacket* packet) {
    const int index = packet->stream_index;
    if (index < 0 || index >= static_cast<int>(streamUse.size()) || streamUse[index] == StreamUse::Off) return;
    PacketOwner kept(av_packet_alloc());
    if (!kept) return;
    av_packet_move_ref(kept.get(), packet);
    waiting[index].push_back(std::move(kept));
    if (streamUse[index] != StreamUse::Kept) return;
    Trim(&waiting[index]);
    packetKept.notify_all();
}

int MediaFile::ReadPacket(int index, AVPacket* packet) {
    std::lock_guard<std::mutex> guard(readLock);
    if (!waiting[index].empty()) {
        av_packet_move_ref(packet, waiting[index].front().get());
        waiting[index].pop_front();
        NoteHanded(index, *packet);
        return 0;
    }
    while (!fileEnded) {
        const int result = av_read_frame(format.get(), packet);
        if (result < 0) {
            fileEnded = true;
            packetKept.notify_all();
            return result;
        }
        // In file order, every packet of every stream in use: a joint shows in whichever
        // comes first.
        const int of = packet->stream_index;
        if (of >= 0 && of < static_cast<int>(streamUse.size()) && streamUse[of] != StreamUse::Off) {
            joints.Mend(packet, *format->streams[of]);
        }
        if (packet->stream_index == index) {
            NoteHanded(index, *packet);
            return 0;
        }
        KeepPacket(packet);
        av_packet_unref(packet);
    }
    return AVERROR_EOF;
}

int MediaFile::TakePacket(const std::vector<int>& streams, AVPacket* packet, const std::atomic<bool>& cancel) {
    std::unique_lock<std::mutex> guard(readLock);
    std::deque<PacketOwner>* found = nullptr;
    packetKept.wait(guard, [&] {
        found = nullptr;
        for (const int index : streams) {
            if (found == nullptr && !waiting[index].empty()) found = &waiting[index];
        }
        return cancel.load() || fileEnded || found != nullptr;
    });
    if (cancel.load() || found == nullptr) return AVERROR_EOF;
    av_packet_move_ref(packet, found->front().get());
    found->pop_front();
    return 0;
}

void MediaFile::WakeTakers() {
    std::lock_guard<std::mutex> guard(readLock);
    packetKept.notify_all();
}

HRESULT MediaFile::Seek(REFERENCE_TIME position) {
    std::lock_guard<std::mutex> guard(readLock);
    for (size_t index = 0; index < waiting.size(); ++index) DropWaiting(static_cast<int>(index));
    fileEnded = false;
    const REFERENCE_TIME mended = SaturatedSum(origin, position < 0 ? 0 : position);
    const int64_t target = av_rescale(joints.FileTimeOf(mended), AV_TIME_BASE, UNITS);
    joints.Restart(mended);
    const int result = av_seek_frame(format.get(), -1, target, AVSEEK_FLAG_BACKWARD);
    return ResultFromFfmpeg(result);
}

bool MediaFile::MediaTimeOf(int index, int64_t timestamp, REFERENCE_TIME* mediaTime) const {
    REFERENCE_TIME time = 0;
    if (!Rescaled(timestamp, format->streams[index]->time_base, AVRational{1, UNITS}, &time)) return false;
    return !__builtin_sub_overflow(time, origin, mediaTime);
}

int64_t MediaFile::TimestampOf(int index, REFERENCE_TIME mediaTime) const {
    const AVStream* stream = format->streams[index];
    const REFERENCE_TIME absolute = SaturatedSum(mediaTime, origin);
    return av_rescale_q(absolute, AVRational{1, UNITS}, stream->time_base);
}
