#include "platform/media/source/detail/subtitle_output_pin.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <strings.h>

#include "framework/media_type_record.h"
#include "platform/dshow/errors.h"
#include "platform/media/formats/subtitle_format.h"
#include "platform/media/samples/media_type_enumerator.h"
#include "platform/media/source/detail/ffmpeg_owners.h"
#include "platform/media/source/detail/subtitle_file.h"
#include "platform/media/source/media_source.h"

namespace {

// Text lines are small; a bitmap subtitle's packet holds a picture, and a full-screen one
// runs to a megabyte or two. A larger packet is skipped. The buffers' memory is taken only
// as far as it is written.
constexpr LONG kTextBufferBytes = 256 * 1024;
constexpr LONG kBitmapBufferBytes = 4 << 20;
constexpr LONG kBufferCount = 2;
// A line of a file beside the film that does not say how long it lasts still shows when it
// began this long before the position a track starts at.
constexpr REFERENCE_TIME kOpenLineReach = 10 * UNITS;
// Before any track has gone downstream.
constexpr int kNoneSent = -2;
// The lines of a file's stream last taken, kept for showing again: more than are ever on
// screen at once.
constexpr size_t kHistoryLines = 64;

bool IsBitmapCodec(AVCodecID id) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
    return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) != 0;
}

bool IsFont(const AVStream& stream) {
    const AVCodecParameters& parameters = *stream.codecpar;
    if (parameters.codec_type != AVMEDIA_TYPE_ATTACHMENT || parameters.extradata == nullptr || parameters.extradata_size <= 0) {
        return false;
    }
    if (parameters.codec_id == AV_CODEC_ID_TTF || parameters.codec_id == AV_CODEC_ID_OTF) return true;
    const AVDictionaryEntry* type = av_dict_get(stream.metadata, "mimetype", nullptr, 0);
    return type != nullptr && strcasestr(type->value, "font") != nullptr;
}

// The fonts the file brings for its subtitles, as far as they fit in a format.
std::vector<SubtitleFont> FontsOf(const MediaFile& file) {
    std::vector<SubtitleFont> fonts;
    size_t bytes = 0;
    for (int index = 0; index < file.StreamCount(); ++index) {
        const AVStream& stream = *file.Stream(index);
        if (!IsFont(stream)) continue;
        const auto size = static_cast<size_t>(stream.codecpar->extradata_size);
        if (bytes + size > kMaxSubtitleFormatBytes / 2) break;
        const AVDictionaryEntry* name = av_dict_get(stream.metadata, "filename", nullptr, 0);
        fonts.push_back({name != nullptr ? name->value : "font", {stream.codecpar->extradata, stream.codecpar->extradata + size}});
        bytes += size;
    }
    return fonts;
}

// What goes into the next sample.
struct Pending {
    const uint8_t* data = nullptr;
    size_t size = 0;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
};

// A line a stream's packet carried, kept as it was.
struct TakenLine {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    std::vector<uint8_t> data;
};

// Whether a line starting and stopping so shows at `position` or after it: a line that does
// not say how long it lasts still shows when it began shortly before.
bool ShowsFrom(REFERENCE_TIME start, REFERENCE_TIME stop, REFERENCE_TIME position) {
    return stop > start ? stop > position : start >= position - kOpenLineReach;
}

class TrackSubtitleOutputPin final : public SubtitleOutputPin {
public:
    TrackSubtitleOutputPin(MediaSource* source, CriticalSection* lock, std::vector<SubtitleTrack> shown, int first)
        : SubtitleOutputPin(source, lock, u"Subtitles"), fonts(FontsOf(source->File())), files(shown.size()),
          filesRead(shown.size(), false), history(shown.size()), packet(av_packet_alloc()) {
        tracks = std::move(shown);
        current = first;
        for (const SubtitleTrack& track : tracks) {
            if (track.stream < 0) continue;
            streams.push_back(track.stream);
            bitmaps = bitmaps || IsBitmapCodec(source->File().Stream(track.stream)->codecpar->codec_id);
        }
    }
    ~TrackSubtitleOutputPin() override { StopStreaming(); }

    HRESULT VetMediaType(const AM_MEDIA_TYPE* type) override {
        return type != nullptr && IsSubtitleMediaType(*type) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }

    HRESULT AdoptMediaType(const AM_MEDIA_TYPE* type) override {
        RETURN_IF_FAILED(OutputPinBase::AdoptMediaType(type));
        sentTrack = kNoneSent;
        return S_OK;
    }

    // The connection names no track: each track's format comes with its first sample.
    HRESULT EnumMediaTypes(IEnumMediaTypes** types) override {
        if (types == nullptr) return E_POINTER;
        auto record = std::make_shared<MediaTypeRecord>();
        ReleaseTypeBody(record.get());
        RETURN_IF_FAILED(MakeSubtitleMediaType(SubtitleFormat{}, record.get()));
        *types = MediaTypeEnumerator::Create({record});
        return S_OK;
    }

    void Restart(REFERENCE_TIME position) override { from = position; }

    // The packets of every stream are taken as the file is read, so that each track's lines
    // are there to show again when it is switched to; the queue of a stream no thread takes
    // holds only its last seconds.
    void ChooseStreams(bool isConnected) override {
        for (int track = 0; track < TrackCount(); ++track) {
            if (Track(track).stream < 0) continue;
            Source()->File().SetStreamUse(Track(track).stream, isConnected ? MediaFile::StreamUse::Kept : MediaFile::StreamUse::Off);
        }
    }

    void SwitchTrack(int track, REFERENCE_TIME position) override {
        current = track;
        from = position;
    }

private:
    BufferNeeds Buffers() const override { return {kBufferCount, bitmaps ? kBitmapBufferBytes : kTextBufferBytes, 1}; }

    // A stream's lines still on screen where the track starts (after a seek that landed later
    // in the file, or when the track is shown again) go first, from those it took before.
    void OnStreamStart() override {
        lineAt = kNotFound;
        replay.clear();
        replayed.clear();
        const int track = current;
        if (track < 0) return;
        for (const TakenLine& line : history[static_cast<size_t>(track)]) {
            if (ShowsFrom(line.start, line.stop, from)) replay.push_back(line);
        }
    }

    // A wait for a packet ends when the thread is to end.
    void OnStopRequested() override { Source()->File().WakeTakers(); }

    // With no track shown the thread goes on taking the streams' lines, and gives none.
    bool DecodeAhead() override {
        const int track = current;
        if (track >= 0 && Track(track).stream < 0) return NextLine(track);
        if (!replay.empty()) {
            replaying = std::move(replay.front());
            replay.pop_front();
            replayed.push_back(replaying.start);
            pending = Pending{replaying.data.data(), replaying.data.size(), replaying.start, replaying.stop};
            return true;
        }
        for (;;) {
            if (!TakePacket()) return false;
            const int taken = TrackOfStream(packet->stream_index);
            Remember(taken);
            if (taken == track && std::find(replayed.begin(), replayed.end(), pending.start) == replayed.end()) return true;
        }
    }

    int TrackOfStream(int stream) const {
        for (int track = 0; track < TrackCount(); ++track) {
            if (Track(track).stream == stream) return track;
        }
        return -1;
    }

    // Read again after a seek, a line replaces its old copy.
    void Remember(int track) {
        std::deque<TakenLine>& lines = history[static_cast<size_t>(track)];
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const TakenLine& line) { return line.start == pending.start && line.data.size() == pending.size; }),
                    lines.end());
        lines.push_back({pending.start, pending.stop, {pending.data, pending.data + pending.size}});
        if (lines.size() > kHistoryLines) lines.pop_front();
    }

    // Waits for the next packet of the file's subtitle streams that has a time.
    bool TakePacket() {
        MediaFile& file = Source()->File();
        for (;;) {
            av_packet_unref(packet.get());
            if (file.TakePacket(streams, packet.get(), StopRequested()) != 0) return false;
            const int stream = packet->stream_index;
            if (!file.MediaTimeOf(stream, packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, &pending.start)) continue;
            const REFERENCE_TIME length =
                packet->duration > 0 ? av_rescale_q(packet->duration, file.Stream(stream)->time_base, AVRational{1, UNITS}) : 0;
            if (length <= 0 || __builtin_add_overflow(pending.start, length, &pending.stop)) pending.stop = pending.start;
            pending.data = packet->data;
            pending.size = static_cast<size_t>(packet->size);
            return true;
        }
    }

    // The next line of the file beside the film, from the first that still shows at `from`.
    bool NextLine(int track) {
        const SubtitleFile* file = FileOf(track);
        if (file == nullptr) return false;
        const std::vector<SubtitleFile::Line>& lines = file->Lines();
        if (lineAt == kNotFound) {
            lineAt = 0;
            while (lineAt < lines.size() && !ShowsFrom(lines[lineAt].start, lines[lineAt].stop, from)) ++lineAt;
        }
        if (lineAt >= lines.size()) return false;
        const SubtitleFile::Line& line = lines[lineAt++];
        pending = Pending{line.data.data(), line.data.size(), line.start, line.stop};
        return true;
    }

    const SubtitleFile* FileOf(int track) {
        const auto index = static_cast<size_t>(track);
        if (!filesRead[index]) SubtitleFile::Read(Track(track).path, &files[index]);
        filesRead[index] = true;
        return files[index].get();
    }

    SubtitleFormat FormatOf(int track) {
        SubtitleFormat format;
        if (Track(track).stream >= 0) {
            const AVCodecParameters& parameters = *Source()->File().Stream(Track(track).stream)->codecpar;
            format.codec = avcodec_get_name(parameters.codec_id);
            format.width = parameters.width;
            format.height = parameters.height;
            if (parameters.extradata != nullptr) {
                format.header.assign(parameters.extradata, parameters.extradata + parameters.extradata_size);
            }
        } else {
            format = FileOf(track)->Format();
        }
        format.fonts = fonts;
        return format;
    }

    // A packet larger than the buffer is skipped; the first of a track brings its format.
    Filling Fill(IMediaSample* sample, REFERENCE_TIME segmentStart) override {
        BYTE* buffer = nullptr;
        if (FAILED(sample->GetPointer(&buffer)) || pending.size > static_cast<size_t>(sample->GetSize())) return {false, false};
        std::memcpy(buffer, pending.data, pending.size);
        sample->SetActualDataLength(static_cast<LONG>(pending.size));
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        if (__builtin_sub_overflow(pending.start, segmentStart, &start) || __builtin_sub_overflow(pending.stop, segmentStart, &stop)) {
            return {false, false};
        }
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(TRUE);
        const int track = current;
        if (sentTrack != track) {
            MediaTypeRecord type;
            ReleaseTypeBody(&type);
            if (FAILED(MakeSubtitleMediaType(FormatOf(track), &type)) || FAILED(sample->SetMediaType(&type))) return {false, false};
            sentTrack = track;
        }
        return {true, false};
    }

    static constexpr size_t kNotFound = static_cast<size_t>(-1);

    const std::vector<SubtitleFont> fonts;
    std::vector<int> streams;  // the tracks' streams of the file
    bool bitmaps = false;
    // The files beside the film, read when first shown. Streaming thread.
    std::vector<std::unique_ptr<SubtitleFile>> files;
    std::vector<bool> filesRead;
    // Per track, the lines its stream gave; for a start, those to give again. Streaming
    // thread, and the graph thread while it does not stream.
    std::vector<std::deque<TakenLine>> history;
    std::deque<TakenLine> replay;
    std::vector<REFERENCE_TIME> replayed;  // the starts of the lines given again
    TakenLine replaying;
    PacketOwner packet;
    Pending pending;
    size_t lineAt = kNotFound;
    REFERENCE_TIME from = 0;  // where a track starts: the segment's start, or where it was switched to
    int sentTrack = kNoneSent;
};

}  // namespace

std::unique_ptr<SubtitleOutputPin> MakeSubtitleOutputPin(MediaSource* source, CriticalSection* lock,
                                                         std::vector<SubtitleTrack> tracks, int first) {
    return std::make_unique<TrackSubtitleOutputPin>(source, lock, std::move(tracks), first);
}
