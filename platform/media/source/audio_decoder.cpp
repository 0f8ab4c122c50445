#include "platform/media/source/detail/audio_decoder.h"

#include <cstdlib>

#include "platform/dshow/errors.h"
#include "platform/media/source/ffmpeg_error.h"

namespace {

// About 14,600 years: a time stamp further from the start is damage, and the run follows on
// from the one before instead. Sums and differences of times then never overflow.
constexpr REFERENCE_TIME kLongestTime = INT64_C(1) << 62;

PcmFormat FormatOfFrame(const AVFrame& frame) {
    PcmFormat format;
    format.sampleFormat = static_cast<AVSampleFormat>(frame.format);
    format.sampleRate = frame.sample_rate;
    format.channels = frame.ch_layout.nb_channels;
    format.channelMask = frame.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame.ch_layout.u.mask : 0;
    return format;
}

// A layout the resampler can mix to `outputChannels` speakers: one that names no speakers
// cannot be mixed down, so its channels are taken in the order a wave file without a speaker
// mask has (front left, front right, centre, low frequency, back, ...).
AVChannelLayout MixableLayout(const AVChannelLayout& layout, int outputChannels) {
    AVChannelLayout mixable{};
    if (layout.order == AV_CHANNEL_ORDER_NATIVE || layout.nb_channels == outputChannels || layout.nb_channels >= 64 ||
        av_channel_layout_from_mask(&mixable, (uint64_t{1} << layout.nb_channels) - 1) < 0) {
        av_channel_layout_copy(&mixable, &layout);
    }
    return mixable;
}

}  // namespace

HRESULT AudioDecoder::Create(MediaFile& file, int stream, std::unique_ptr<AudioDecoder>* decoder) {
    decoder->reset();
    const AVCodecParameters* parameters = file.Stream(stream)->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (codec == nullptr) return VFW_E_UNSUPPORTED_STREAM;
    CodecContextOwner context(avcodec_alloc_context3(codec));
    if (!context) return E_OUTOFMEMORY;
    int result = avcodec_parameters_to_context(context.get(), parameters);
    // One thread: audio decoding is cheap, and a thread per core would cost more than it saves.
    context->thread_count = 1;
    context->pkt_timebase = file.Stream(stream)->time_base;
    if (result >= 0) result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0) return ResultFromFfmpeg(result);
    if (context->sample_fmt == AV_SAMPLE_FMT_NONE) context->sample_fmt = static_cast<AVSampleFormat>(parameters->format);
    if (context->sample_rate <= 0 || context->ch_layout.nb_channels <= 0) return VFW_E_UNSUPPORTED_STREAM;
    decoder->reset(new AudioDecoder(file, stream, std::move(context)));
    if (!(*decoder)->packet || !(*decoder)->frame) {
        decoder->reset();
        return E_OUTOFMEMORY;
    }
    // A stream the amplifier cannot take stays unplayed, as if the file did not have it.
    if ((*decoder)->offered.empty()) {
        decoder->reset();
        return VFW_E_UNSUPPORTED_STREAM;
    }
    return S_OK;
}

AudioDecoder::AudioDecoder(MediaFile& file, int stream, CodecContextOwner opened)
    : file(file), stream(stream), codec(std::move(opened)), packet(av_packet_alloc()), frame(av_frame_alloc()) {
    offered = OfferedPcmFormats(codec->sample_fmt, codec->sample_rate, codec->ch_layout);
    if (!offered.empty()) output = offered.front();
}

AudioDecoder::~AudioDecoder() = default;

void AudioDecoder::SetOutputFormat(const PcmFormat& format) {
    output = format;
    resampler.reset();
}

void AudioDecoder::Restart(REFERENCE_TIME position) {
    avcodec_flush_buffers(codec.get());
    av_frame_unref(frame.get());
    resampler.reset();
    inputEnded = false;
    dropping = true;
    dropBefore = position;
    nextRunStart = position;
}

HRESULT AudioDecoder::Next(const uint8_t** data, int* frames) {
    for (;;) {
        av_frame_unref(frame.get());
        const int result = avcodec_receive_frame(codec.get(), frame.get());
        if (result == 0) {
            if (Convert(data, frames)) return Delivered(*frames);
        } else if (result == AVERROR_EOF || (inputEnded && result == AVERROR(EAGAIN))) {
            runStart = nextRunStart;
            if (!Drain(data, frames)) return S_FALSE;
            NoteRun(*frames);
            return Delivered(*frames);
        } else if (!Feed()) {
            return S_FALSE;
        }
    }
}

HRESULT AudioDecoder::Delivered(int frames) {
    framesDelivered.fetch_add(frames, std::memory_order_relaxed);
    deliveredEnd.store(nextRunStart, std::memory_order_relaxed);
    return S_OK;
}

// Hands the decoder the stream's next packet, or the end of the stream. A packet the decoder
// refuses as broken is skipped: the rest of the stream still plays.
bool AudioDecoder::Feed() {
    if (inputEnded) return false;
    if (file.ReadPacket(stream, packet.get()) < 0) {
        inputEnded = true;
        avcodec_send_packet(codec.get(), nullptr);
        return true;
    }
    avcodec_send_packet(codec.get(), packet.get());
    av_packet_unref(packet.get());
    return true;
}

bool AudioDecoder::ConfigureResampler() {
    const PcmFormat input = FormatOfFrame(*frame);
    if (resampler && input == resamplerInput) return true;
    AVChannelLayout outLayout = ChannelLayoutOf(output);
    SwrContext* raw = nullptr;
    AVChannelLayout inLayout = MixableLayout(frame->ch_layout, output.channels);
    int result = swr_alloc_set_opts2(&raw, &outLayout, output.sampleFormat, output.sampleRate, &inLayout,
                                     input.sampleFormat, input.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&inLayout);
    resampler.reset(raw);
    if (result >= 0) result = swr_init(resampler.get());
    if (result < 0) {
        resampler.reset();
        return false;
    }
    resamplerInput = input;
    return true;
}

bool AudioDecoder::Convert(const uint8_t** data, int* frames) {
    const PcmFormat input = FormatOfFrame(*frame);
    if (input == output || (input.channelMask == 0 && output.channelMask == 0 && input.sampleFormat == output.sampleFormat &&
                            input.sampleRate == output.sampleRate && input.channels == output.channels)) {
        *data = frame->extended_data[0];
        *frames = frame->nb_samples;
    } else {
        if (!ConfigureResampler()) return false;
        const int capacity = swr_get_out_samples(resampler.get(), frame->nb_samples);
        if (capacity <= 0) return false;
        converted.resize(static_cast<size_t>(capacity) * output.BytesPerFrame());
        uint8_t* target = converted.data();
        *frames = swr_convert(resampler.get(), &target, capacity, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
        *data = converted.data();
    }
    REFERENCE_TIME stampedTime = 0;
    const bool stamped =
        file.MediaTimeOf(stream, frame->best_effort_timestamp, &stampedTime) && std::llabs(stampedTime) < kLongestTime;
    runStart = stamped ? stampedTime : nextRunStart;
    DropBeforeTarget(data, frames, stamped);
    if (*frames <= 0) return false;
    NoteRun(*frames);
    return true;
}

void AudioDecoder::NoteRun(int frames) { nextRunStart = runStart + av_rescale(frames, UNITS, output.sampleRate); }

// After a restart the decoder begins at a key frame before the target: audio before the
// target is dropped, to the sample.
void AudioDecoder::DropBeforeTarget(const uint8_t** data, int* frames, bool stamped) {
    if (!dropping || *frames <= 0) return;
    if (!stamped) {
        dropping = false;
        return;
    }
    const int64_t early = av_rescale(dropBefore - runStart, output.sampleRate, UNITS);
    if (early <= 0) {
        dropping = false;
    } else if (early >= *frames) {
        *frames = 0;
    } else {
        *data += early * output.BytesPerFrame();
        *frames -= static_cast<int>(early);
        runStart += av_rescale(early, UNITS, output.sampleRate);
        dropping = false;
    }
}

// What the resampler still holds once the decoder has ended.
bool AudioDecoder::Drain(const uint8_t** data, int* frames) {
    if (!resampler || swr_get_delay(resampler.get(), output.sampleRate) <= 0) return false;
    const int capacity = swr_get_out_samples(resampler.get(), 0);
    if (capacity <= 0) return false;
    converted.resize(static_cast<size_t>(capacity) * output.BytesPerFrame());
    uint8_t* target = converted.data();
    *frames = swr_convert(resampler.get(), &target, capacity, nullptr, 0);
    *data = converted.data();
    return *frames > 0;
}
