/*
 * Loads a subtitle file into memory in one pass: the first subtitle stream gives the format, and
 * each of its packets with a usable time becomes a line. Reading stops at the first nonzero result
 * from ReadPacket or at a limit, and the lines gathered so far are still returned.
 */
#include "platform/media/source/detail/subtitle_file.h"

#include "platform/dshow/errors.h"
#include "platform/media/source/detail/ffmpeg_owners.h"
#include "platform/media/source/detail/media_file.h"

namespace {

// Far more than the lines of any film, and of any sane file's bytes.
constexpr size_t kMaxLines = 200000;
constexpr size_t kMaxBytes = size_t{64} << 20;

// A time of the stream in 100 ns units, from the file's own zero; false when it is unknown.
bool TimeOf(const AVStream& stream, int64_t stamp, REFERENCE_TIME* time) {
    if (stamp == AV_NOPTS_VALUE) return false;
    *time = av_rescale_q(stamp, stream.time_base, AVRational{1, UNITS});
    // av_rescale_q gives INT64_MIN for a result that does not fit. In a 1/1000 time base, stamp
    // 1500 becomes 15,000,000.
    return *time != INT64_MIN;
}

}  // namespace

HRESULT SubtitleFile::Read(const std::string& pathBytes, std::unique_ptr<SubtitleFile>* file) {
    // Cleared first, so that the caller holds null after any failure.
    file->reset();
    std::unique_ptr<MediaFile> media;
    RETURN_IF_FAILED(MediaFile::Open(pathBytes, &media, nullptr));
    if (media->SubtitleStreams().empty()) return VFW_E_UNSUPPORTED_STREAM;
    const int index = media->SubtitleStreams().front();
    const AVStream& stream = *media->Stream(index);
    std::unique_ptr<SubtitleFile> read(new SubtitleFile);
    read->format.codec = avcodec_get_name(stream.codecpar->codec_id);
    read->format.width = stream.codecpar->width;
    read->format.height = stream.codecpar->height;
    const uint8_t* header = stream.codecpar->extradata;
    read->format.header.assign(header, header + (header != nullptr ? stream.codecpar->extradata_size : 0));
    media->SetStreamRead(index, true);
    PacketOwner packet(av_packet_alloc());
    size_t bytes = 0;
    // The limits are tested before a packet is read, so the last line may carry the total past
    // kMaxBytes.
    while (packet && read->lines.size() < kMaxLines && bytes < kMaxBytes && media->ReadPacket(index, packet.get()) == 0) {
        Line line;
        if (TimeOf(stream, packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, &line.start)) {
            REFERENCE_TIME length = 0;
            REFERENCE_TIME stop = 0;
            const bool lasts = packet->duration > 0 && TimeOf(stream, packet->duration, &length) &&
                               !__builtin_add_overflow(line.start, length, &stop);
            // A stop equal to the start marks a line of unknown length.
            line.stop = lasts ? stop : line.start;
            line.data.assign(packet->data, packet->data + packet->size);
            bytes += line.data.size();
            read->lines.push_back(std::move(line));
        }
        // The line holds its own copy of the bytes, so the packet can be emptied for the next
        // read.
        av_packet_unref(packet.get());
    }
    *file = std::move(read);
    return S_OK;
}
