#include "platform/media/source/detail/video_decoder.h"

#include <algorithm>
#include <thread>

#include "platform/dshow/errors.h"
#include "platform/media/source/ffmpeg_error.h"

namespace {

// The picture time of a stream that gives no rate: 25 pictures a second.
constexpr REFERENCE_TIME kDefaultFrameDuration = UNITS / 25;

// Each frame thread holds a picture of its own in flight, so memory grows with their number;
// four decode 4K H.264 several times faster than it plays.
constexpr unsigned kMostFrameThreads = 4;

int FrameThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, kMostFrameThreads));
}

REFERENCE_TIME AverageFrameDuration(const AVStream& stream) {
    for (const AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate}) {
        if (rate.num > 0 && rate.den > 0) return av_rescale(UNITS, rate.den, rate.num);
    }
    return kDefaultFrameDuration;
}

}  // namespace

HRESULT VideoDecoder::Create(MediaFile& file, int stream, std::unique_ptr<VideoDecoder>* decoder) {
    decoder->reset();
    const AVCodecParameters* parameters = file.Stream(stream)->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr || parameters->width <= 0 || parameters->height <= 0) return VFW_E_UNSUPPORTED_STREAM;
    CodecContextOwner context(avcodec_alloc_context3(codec));
    if (!context) return E_OUTOFMEMORY;
    int result = avcodec_parameters_to_context(context.get(), parameters);
    context->thread_count = FrameThreads();
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    context->pkt_timebase = file.Stream(stream)->time_base;
    if (result >= 0) result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0) return ResultFromFfmpeg(result);
    decoder->reset(new VideoDecoder(file, stream, std::move(context)));
    if (!(*decoder)->packet || !(*decoder)->frame) {
        decoder->reset();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

VideoDecoder::VideoDecoder(MediaFile& file, int stream, CodecContextOwner opened)
    : file(file), stream(stream), codec(std::move(opened)), packet(av_packet_alloc()), frame(av_frame_alloc()),
      width(file.Stream(stream)->codecpar->width), height(file.Stream(stream)->codecpar->height),
      frameDuration(AverageFrameDuration(*file.Stream(stream))) {}

VideoDecoder::~VideoDecoder() = default;

void VideoDecoder::Restart(REFERENCE_TIME position) {
    avcodec_flush_buffers(codec.get());
    av_frame_unref(frame.get());
    inputEnded = false;
    dropping = true;
    dropBefore = position;
    nextStart = position;
}

HRESULT VideoDecoder::Next(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    for (;;) {
        av_frame_unref(frame.get());
        const int result = avcodec_receive_frame(codec.get(), frame.get());
        if (result == AVERROR(EAGAIN) && !inputEnded) {
            Feed();
            continue;
        }
        if (result < 0) return S_FALSE;
        REFERENCE_TIME stamped = 0;
        *start = file.MediaTimeOf(stream, frame->best_effort_timestamp, &stamped) ? stamped : nextStart;
        const REFERENCE_TIME stated = frame->pkt_duration > 0
            ? av_rescale_q(frame->pkt_duration, file.Stream(stream)->time_base, AVRational{1, UNITS})
            : 0;
        // A duration or a time from a broken file may not fit: such a picture lasts no time.
        if (__builtin_add_overflow(*start, stated > 0 ? stated : frameDuration, stop)) *stop = *start;
        nextStart = *stop;
        // After a restart decoding begins at a key frame before the target: the pictures
        // that are over before it are not shown.
        if (dropping && *stop <= dropBefore) continue;
        dropping = false;
        return S_OK;
    }
}

// Hands the decoder the stream's next packet, or the end of the stream. A packet the decoder
// refuses as broken is skipped: the rest of the stream still plays.
void VideoDecoder::Feed() {
    if (file.ReadPacket(stream, packet.get()) < 0) {
        inputEnded = true;
        avcodec_send_packet(codec.get(), nullptr);
        return;
    }
    avcodec_send_packet(codec.get(), packet.get());
    av_packet_unref(packet.get());
}

bool VideoDecoder::CanConvert() const { return PictureConverter::CanConvert(*frame); }

bool VideoDecoder::Convert(uint8_t* target, int stride) { return converter.Convert(*frame, width, height, target, stride); }
