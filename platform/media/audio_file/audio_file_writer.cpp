#include "platform/media/audio_file/detail/audio_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/samplefmt.h>
}


namespace {

// Frames per encoder call for encoders that take any number.
constexpr int kVariableFrameSize = 4096;
constexpr int kMaxPlanes = 64;

std::string ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

HRESULT Failed(int error, std::string* reason) {
    *reason = ErrorText(error);
    return error == AVERROR(ENOMEM) ? E_OUTOFMEMORY : E_FAIL;
}

bool NeedsResampler(AudioFileKind kind) { return kind != AudioFileKind::Wave && kind != AudioFileKind::Flac; }

constexpr int32_t kMax24 = (1 << 23) - 1;
constexpr int32_t kMin24 = -(1 << 23);

// 24 significant bits in the high bits of a 32-bit sample, rounded to nearest.
int32_t To24(uint8_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value - 128) << 24); }
int32_t To24(int32_t value) {
    const int64_t rounded = (static_cast<int64_t>(value) + 128) >> 8;
    return static_cast<int32_t>(static_cast<uint32_t>(std::min<int64_t>(rounded, kMax24)) << 8);
}
int32_t To24(float value) {
    const double scaled = std::nearbyint(static_cast<double>(value) * 8388608.0);
    // Also catches NaN: a comparison with it is false.
    const double clamped = scaled >= kMin24 ? std::min<double>(scaled, kMax24) : kMin24;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(clamped)) << 8);
}

template <class Sample>
void Convert24(const uint8_t* data, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        Sample value;
        std::memcpy(&value, data + i * sizeof value, sizeof value);
        const int32_t stored = To24(value);
        std::memcpy(out + i * sizeof stored, &stored, sizeof stored);
    }
}

}  // namespace

HRESULT AudioFileWriter::Open(int descriptor, const AudioFileType& type, const PcmFormat& device, const AudioTags& tags,
                              std::unique_ptr<AudioFileWriter>* writer, std::string* reason) {
    writer->reset();
    const AudioEncoding plan = PlanEncoding(type, device);
    if (plan.codec == nullptr) {
        *reason = std::string("this FFmpeg has no ") + plan.encoderName + " encoder";
        return E_FAIL;
    }
    std::unique_ptr<AudioFileWriter> made(new AudioFileWriter(device, plan));
    RETURN_IF_FAILED(made->Start(descriptor, type, tags, reason));
    *writer = std::move(made);
    return S_OK;
}

AudioFileWriter::AudioFileWriter(const PcmFormat& device, const AudioEncoding& plan) : device(device), plan(plan) {}

AudioFileWriter::~AudioFileWriter() = default;

HRESULT AudioFileWriter::Start(int descriptor, const AudioFileType& type, const AudioTags& tags, std::string* reason) {
    output = OpenDescriptorOutput(descriptor);
    if (!output) return Failed(AVERROR(ENOMEM), reason);
    AVFormatContext* context = nullptr;
    int error = avformat_alloc_output_context2(&context, nullptr, type.muxer, nullptr);
    if (error < 0) return Failed(error, reason);
    muxer.reset(context);
    context->pb = output.get();
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    RETURN_IF_FAILED(OpenEncoder(type, reason));
    stream = avformat_new_stream(context, nullptr);
    if (stream == nullptr) return Failed(AVERROR(ENOMEM), reason);
    error = avcodec_parameters_from_context(stream->codecpar, encoder.get());
    if (error < 0) return Failed(error, reason);
    stream->time_base = AVRational{1, plan.sampleRate};
    // Ogg keeps its comments with the stream, the other containers with the file.
    AVDictionary** metadata = type.kind == AudioFileKind::Vorbis || type.kind == AudioFileKind::Opus ? &stream->metadata
                                                                                                     : &context->metadata;
    for (const auto& [key, value] : tags) av_dict_set(metadata, key.c_str(), value.c_str(), 0);
    AVDictionary* options = nullptr;
    // A WAV file past 4 GiB switches to the 64-bit header instead of wrapping its sizes.
    if (type.kind == AudioFileKind::Wave) av_dict_set(&options, "rf64", "auto", 0);
    error = avformat_write_header(context, &options);
    av_dict_free(&options);
    if (error < 0) return Failed(error, reason);
    pending.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!pending || !packet) return Failed(AVERROR(ENOMEM), reason);
    pending->nb_samples = frameSize;
    pending->format = plan.sampleFormat;
    pending->sample_rate = plan.sampleRate;
    error = av_channel_layout_copy(&pending->ch_layout, &plan.layout);
    if (error >= 0) error = av_frame_get_buffer(pending.get(), 0);
    if (error < 0) return Failed(error, reason);
    if (!NeedsResampler(type.kind)) return S_OK;
    SwrContext* made = nullptr;
    // The same number of channels keeps each in its place; fewer are mixed down.
    AVChannelLayout from = plan.layout.nb_channels == device.channels ? plan.layout : ChannelLayoutOf(device);
    error = swr_alloc_set_opts2(&made, &plan.layout, plan.sampleFormat, plan.sampleRate, &from, device.sampleFormat,
                                device.sampleRate, 0, nullptr);
    resampler.reset(made);
    if (error >= 0) error = swr_init(made);
    return error < 0 ? Failed(error, reason) : S_OK;
}

HRESULT AudioFileWriter::OpenEncoder(const AudioFileType& type, std::string* reason) {
    encoder.reset(avcodec_alloc_context3(plan.codec));
    AVCodecContext* context = encoder.get();
    if (context == nullptr) return Failed(AVERROR(ENOMEM), reason);
    context->sample_fmt = plan.sampleFormat;
    context->sample_rate = plan.sampleRate;
    int error = av_channel_layout_copy(&context->ch_layout, &plan.layout);
    if (error < 0) return Failed(error, reason);
    context->time_base = AVRational{1, plan.sampleRate};
    context->bits_per_raw_sample = plan.bitsPerRawSample;
    if (plan.bitRate > 0) {
        context->bit_rate = plan.bitRate;
    } else if (plan.quality > 0) {
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = plan.quality * FF_QP2LAMBDA;
    }
    if ((muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The streaming thread encodes; more threads would only wait on it.
    context->thread_count = 1;
    error = avcodec_open2(context, plan.codec, nullptr);
    if (error < 0) {
        *reason = std::string("the ") + type.name + " encoder refused the sound: " + ErrorText(error);
        return E_FAIL;
    }
    const bool anySize = (plan.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 || context->frame_size <= 0;
    frameSize = anySize ? kVariableFrameSize : context->frame_size;
    fixedFrames = !anySize && NeedsResampler(type.kind);
    return S_OK;
}

uint8_t* AudioFileWriter::PendingAt(int plane) const {
    const int sampleBytes = av_get_bytes_per_sample(plan.sampleFormat);
    const int frameBytes = av_sample_fmt_is_planar(plan.sampleFormat) ? sampleBytes : sampleBytes * plan.layout.nb_channels;
    return pending->extended_data[plane] + static_cast<size_t>(pendingFrames) * frameBytes;
}

HRESULT AudioFileWriter::Write(const uint8_t* data, int frames, std::string* reason) {
    if (resampler) {
        const uint8_t* input[1] = {data};
        return Resample(input, frames, reason);
    }
    const size_t inFrameBytes = static_cast<size_t>(device.BytesPerFrame());
    while (frames > 0) {
        const int taken = std::min(frames, frameSize - pendingFrames);
        CopyInto(data, taken);
        pendingFrames += taken;
        data += static_cast<size_t>(taken) * inFrameBytes;
        frames -= taken;
        if (pendingFrames == frameSize) RETURN_IF_FAILED(SendPending(reason));
    }
    return S_OK;
}

// The exact paths: the device's samples as they are, or as 24-bit FLAC samples.
void AudioFileWriter::CopyInto(const uint8_t* data, int frames) {
    uint8_t* out = PendingAt(0);
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(device.channels);
    if (plan.bitsPerRawSample == 0) {
        std::memcpy(out, data, samples * static_cast<size_t>(av_get_bytes_per_sample(device.sampleFormat)));
        return;
    }
    switch (device.sampleFormat) {
    case AV_SAMPLE_FMT_U8: Convert24<uint8_t>(data, samples, out); break;
    case AV_SAMPLE_FMT_S32: Convert24<int32_t>(data, samples, out); break;
    default: Convert24<float>(data, samples, out); break;
    }
}

// With no input (null) the resampler gives out what it still holds.
HRESULT AudioFileWriter::Resample(const uint8_t* const* input, int frames, std::string* reason) {
    const int planes = av_sample_fmt_is_planar(plan.sampleFormat) ? plan.layout.nb_channels : 1;
    uint8_t* out[kMaxPlanes] = {};
    for (;;) {
        for (int plane = 0; plane < planes && plane < kMaxPlanes; ++plane) out[plane] = PendingAt(plane);
        const int got = swr_convert(resampler.get(), out, frameSize - pendingFrames, const_cast<const uint8_t**>(input), frames);
        if (got < 0) return Failed(got, reason);
        pendingFrames += got;
        // What did not fit stays in the resampler and comes out on the next call.
        frames = 0;
        if (pendingFrames < frameSize) return S_OK;
        RETURN_IF_FAILED(SendPending(reason));
    }
}

HRESULT AudioFileWriter::SendPending(std::string* reason) {
    pending->nb_samples = pendingFrames;
    pending->pts = framesSent;
    framesSent += pendingFrames;
    pendingFrames = 0;
    int error = avcodec_send_frame(encoder.get(), pending.get());
    if (error < 0) return Failed(error, reason);
    RETURN_IF_FAILED(Drain(reason));
    pending->nb_samples = frameSize;
    // The encoder may still hold the last buffer; the next one must be the writer's own.
    error = av_frame_make_writable(pending.get());
    return error < 0 ? Failed(error, reason) : S_OK;
}

// A lossy encoder of fixed frames given less than one frame in all writes a stream that
// decoders cannot read (Opus writes no packet at all): its one frame is filled with silence.
void AudioFileWriter::PadFirstFrame() {
    if (!fixedFrames || framesSent > 0 || pendingFrames >= frameSize) return;
    av_samples_set_silence(pending->extended_data, pendingFrames, frameSize - pendingFrames, plan.layout.nb_channels,
                           plan.sampleFormat);
    pendingFrames = frameSize;
}

HRESULT AudioFileWriter::Drain(std::string* reason) {
    for (;;) {
        int error = avcodec_receive_packet(encoder.get(), packet.get());
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return S_OK;
        if (error < 0) return Failed(error, reason);
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        error = av_interleaved_write_frame(muxer.get(), packet.get());
        if (error < 0) return Failed(error, reason);
    }
}

HRESULT AudioFileWriter::Finish(std::string* reason) {
    if (resampler) RETURN_IF_FAILED(Resample(nullptr, 0, reason));
    PadFirstFrame();
    if (pendingFrames > 0) RETURN_IF_FAILED(SendPending(reason));
    int error = avcodec_send_frame(encoder.get(), nullptr);
    if (error < 0) return Failed(error, reason);
    RETURN_IF_FAILED(Drain(reason));
    error = av_write_trailer(muxer.get());
    if (error < 0) return Failed(error, reason);
    avio_flush(output.get());
    return output->error < 0 ? Failed(output->error, reason) : S_OK;
}
