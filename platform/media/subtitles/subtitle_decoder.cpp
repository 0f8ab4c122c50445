/*
 * Runs FFmpeg's subtitle decoder one packet at a time and gives absolute times with either ASS
 * event lines or pointers to palette bitmaps. Create looks the decoder up by codec name and opens
 * it with the track's header, which has to be in place before the opening. The AVSubtitle of the
 * last successful Decode is kept, because the pictures handed out point into it; the next Decode
 * or the destructor frees it.
 */
#include "platform/media/subtitles/detail/subtitle_decoder.h"

#include <cstring>

namespace {

// A text line that says nothing of its length shows this long.
constexpr REFERENCE_TIME kTextLineLength = 5 * UNITS;
constexpr REFERENCE_TIME kMillisecond = UNITS / 1000;
// No subtitle canvas is larger; a picture that claims more is damage.
constexpr int kLargestSide = 8192;

}  // namespace

bool SubtitleDecoder::Create(const SubtitleFormat& format, std::unique_ptr<SubtitleDecoder>* decoder) {
    decoder->reset();
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(format.codec.c_str());
    const AVCodec* found = descriptor != nullptr ? avcodec_find_decoder(descriptor->id) : nullptr;
    if (found == nullptr || found->type != AVMEDIA_TYPE_SUBTITLE) return false;
    AVCodecContext* context = avcodec_alloc_context3(found);
    if (context == nullptr) return false;
    // From here on the object owns the context, so the early returns below free it through the
    // destructor.
    std::unique_ptr<SubtitleDecoder> made(new SubtitleDecoder(context));
    // Packet times are passed in REFERENCE_TIME units, and this tells FFmpeg so.
    context->pkt_timebase = AVRational{1, UNITS};
    context->width = format.width;
    context->height = format.height;
    if (!format.header.empty()) {
        // Freeing the context frees this buffer too, so it must come from FFmpeg's allocator; the
        // zeroed tail is the padding its parsers may read into.
        context->extradata = static_cast<uint8_t*>(av_mallocz(format.header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (context->extradata == nullptr) return false;
        std::memcpy(context->extradata, format.header.data(), format.header.size());
        context->extradata_size = static_cast<int>(format.header.size());
    }
    if (avcodec_open2(context, found, nullptr) < 0) return false;
    made->text = (descriptor->props & AV_CODEC_PROP_TEXT_SUB) != 0;
    *decoder = std::move(made);
    return true;
}

SubtitleDecoder::SubtitleDecoder(AVCodecContext* codec) : codec(codec) {}

SubtitleDecoder::~SubtitleDecoder() {
    if (holding) avsubtitle_free(&subtitle);
    avcodec_free_context(&codec);
}

std::string SubtitleDecoder::AssHeader() const {
    if (codec->subtitle_header == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(codec->subtitle_header), static_cast<size_t>(codec->subtitle_header_size));
}

bool SubtitleDecoder::Decode(const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop,
                             DecodedSubtitle* decoded) {
    // This ends the life of the pictures given out by the previous call, even if the decoding
    // below fails.
    if (holding) avsubtitle_free(&subtitle);
    holding = false;
    // The decoders read past a packet's end in whole words: the padding is theirs.
    padded.assign(data, data + size);
    padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return false;
    packet->data = padded.data();
    packet->size = static_cast<int>(size);
    packet->pts = start;
    packet->duration = stop > start ? stop - start : 0;
    int got = 0;
    const int used = avcodec_decode_subtitle2(codec, &subtitle, &got, packet);
    // Only the packet structure is freed: the data belongs to `padded`.
    av_packet_free(&packet);
    // Nothing was produced, so `holding` stays false and the caller's *decoded is left as it was.
    if (used < 0 || got == 0) return false;
    holding = true;
    *decoded = DecodedSubtitle{};
    // The display times are milliseconds counted from the packet's time: a packet at 2 s with a
    // start of 500 is shown from 2.5 s.
    decoded->start = start + static_cast<REFERENCE_TIME>(subtitle.start_display_time) * kMillisecond;
    const uint32_t shown = subtitle.end_display_time;
    // The packet's own length comes first, then the decoder's end time, which also counts from the
    // packet's start: 3000 for a packet at 2 s gives 5 s. With neither, text gets a fixed length,
    // while a bitmap stays until another set replaces it.
    if (stop > start) {
        decoded->stop = stop;
    } else if (shown > 0 && shown != UINT32_MAX) {
        decoded->stop = start + static_cast<REFERENCE_TIME>(shown) * kMillisecond;
    } else {
        decoded->stop = text ? decoded->start + kTextLineLength : INT64_MAX;
    }
    decoded->canvasWidth = codec->width;
    decoded->canvasHeight = codec->height;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        if (rect->type == SUBTITLE_ASS && rect->ass != nullptr) decoded->events.emplace_back(rect->ass);
        // Pictures without an area, without data or beyond the size limit are left out, which may
        // leave the set empty.
        if (rect->type == SUBTITLE_BITMAP && rect->w > 0 && rect->h > 0 && rect->w <= kLargestSide && rect->h <= kLargestSide &&
            rect->data[0] != nullptr && rect->data[1] != nullptr) {
            decoded->pictures.push_back(rect);
        }
    }
    // A bitmap set without pictures still counts, since it clears the screen; a text packet
    // without events has nothing to add.
    return !text || !decoded->events.empty();
}
