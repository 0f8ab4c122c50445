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

std::string ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

HRESULT Failed(int error, std::string* reason) {
    *reason = ErrorText(error);
    return error == AVERROR(ENOMEM) ? E_OUTOFMEMORY : E_FAIL;
}

// The lossy types: their encoders take float samples from the resampler, through the limiter.
bool NeedsResampler(AudioFileKind kind) { return kind != AudioFileKind::Wave && kind != AudioFileKind::Flac; }

// What the meter is given: the device's samples, or the lossy encoder's float frames.
PcmFormat WrittenFormat(const AudioFileType& type, const PcmFormat& device, const AudioEncoding& plan) {
    if (!NeedsResampler(type.kind)) return device;
    PcmFormat written;
    written.sampleFormat = AV_SAMPLE_FMT_FLT;
    written.sampleRate = plan.sampleRate;
    written.channels = plan.layout.nb_channels;
    written.channelMask = plan.layout.order == AV_CHANNEL_ORDER_NATIVE ? plan.layout.u.mask : 0;
    return written;
}

// The signed 24-bit range, -8388608 to 8388607.
constexpr int32_t kMax24 = (1 << 23) - 1;
constexpr int32_t kMin24 = -(1 << 23);

// 24 significant bits in the high bits of a 32-bit sample, rounded to nearest.
int32_t To24(uint8_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value - 128) << 24); }
// Adding 128, half of the 256 being dropped, rounds to nearest. The sum is made in 64 bits because
// it can pass the 32-bit maximum: 2147483647 rounds to 8388608, which is then limited to 8388607.
int32_t To24(int32_t value) {
    const int64_t rounded = (static_cast<int64_t>(value) + 128) >> 8;
    return static_cast<int32_t>(static_cast<uint32_t>(std::min<int64_t>(rounded, kMax24)) << 8);
}
// Full scale is 8388608, so 1.0 lands one step above the range and is limited to 8388607, while
// -1.0 fits exactly. Limiting before the cast matters, as converting an out-of-range double to an
// integer is undefined.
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
        // Copying the bytes avoids any demand on the alignment of the input.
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
    std::unique_ptr<AudioFileWriter> made(new AudioFileWriter(type, device, plan));
    RETURN_IF_FAILED(made->Start(descriptor, type, tags, reason));
    *writer = std::move(made);
    return S_OK;
}

AudioFileWriter::AudioFileWriter(const AudioFileType& type, const PcmFormat& device, const AudioEncoding& plan)
    : device(device), plan(plan), metering(WrittenFormat(type, device, plan)) {}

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
    RETURN_IF_FAILED(OpenLossyPath(reason));
    return type.kind == AudioFileKind::Aac ? SendSilentFrame(reason) : S_OK;
}

// The resampler gives interleaved float frames at the encoder's rate to the limiter.
HRESULT AudioFileWriter::OpenLossyPath(std::string* reason) {
    SwrContext* made = nullptr;
    // The same number of channels keeps each in its place; fewer are mixed down.
    AVChannelLayout from = plan.layout.nb_channels == device.channels ? plan.layout : ChannelLayoutOf(device);
    int error = swr_alloc_set_opts2(&made, &plan.layout, AV_SAMPLE_FMT_FLT, plan.sampleRate, &from, device.sampleFormat,
                                    device.sampleRate, 0, nullptr);
    resampler.reset(made);
    if (error >= 0) error = swr_init(made);
    if (error < 0) return Failed(error, reason);
    resampled.resize(static_cast<size_t>(kVariableFrameSize) * static_cast<size_t>(plan.layout.nb_channels));
    limiter = std::make_unique<TruePeakLimiter>(plan.layout.nb_channels, plan.sampleRate);
    limiterLeadIn = limiter->Latency();
    return S_OK;
}

// FFmpeg's AAC encoder, given loud sound in its very first frame, lets the decoded sound
// overshoot by some 3 dB for seconds after; after one frame of silence it does not. That frame
// goes before the file's start, where the container's edit list leaves it out.
HRESULT AudioFileWriter::SendSilentFrame(std::string* reason) {
    av_samples_set_silence(pending->extended_data, 0, frameSize, plan.layout.nb_channels, plan.sampleFormat);
    pendingFrames = frameSize;
    framesSent = -frameSize;
    return SendPending(reason);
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

// Finds where the next frame goes in a plane. With 100 stereo frames pending, packed 32-bit
// samples start at byte 800 of plane 0, while planar float starts at byte 400 of each plane.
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
    metering.Add(data, frames);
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
    // Both exact paths use packed samples, so plane 0 holds all the channels.
    uint8_t* out = PendingAt(0);
    const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(device.channels);
    if (plan.bitsPerRawSample == 0) {
        std::memcpy(out, data, samples * static_cast<size_t>(av_get_bytes_per_sample(device.sampleFormat)));
        return;
    }
    // 16-bit input does not come here: its plan has bitsPerRawSample 0 and was copied above.
    switch (device.sampleFormat) {
    case AV_SAMPLE_FMT_U8: Convert24<uint8_t>(data, samples, out); break;
    case AV_SAMPLE_FMT_S32: Convert24<int32_t>(data, samples, out); break;
    default: Convert24<float>(data, samples, out); break;
    }
}

// With no input (null) the resampler gives out what it still holds.
HRESULT AudioFileWriter::Resample(const uint8_t* const* input, int frames, std::string* reason) {
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(resampled.data())};
    for (;;) {
        const int got = swr_convert(resampler.get(), out, kVariableFrameSize, const_cast<const uint8_t**>(input), frames);
        if (got < 0) return Failed(got, reason);
        RETURN_IF_FAILED(Limit(resampled.data(), got, reason));
        // What did not fit stays in the resampler and comes out on the next call.
        frames = 0;
        if (got < kVariableFrameSize) return S_OK;
    }
}

// The limiter's frames come out Latency() frames late: its lead-in of silence is left out,
// and FlushLimiter gives out the last frames at the end.
HRESULT AudioFileWriter::Limit(float* samples, int frames, std::string* reason) {
    limiter->Process(samples, frames);
    const int leadIn = std::min(frames, limiterLeadIn);
    limiterLeadIn -= leadIn;
    return Encode(samples + static_cast<ptrdiff_t>(leadIn) * plan.layout.nb_channels, frames - leadIn, reason);
}

HRESULT AudioFileWriter::FlushLimiter(std::string* reason) {
    for (int left = limiter->Latency(); left > 0;) {
        const int frames = std::min(left, kVariableFrameSize);
        std::fill(resampled.begin(), resampled.begin() + static_cast<ptrdiff_t>(frames) * plan.layout.nb_channels, 0.0f);
        RETURN_IF_FAILED(Limit(resampled.data(), frames, reason));
        left -= frames;
    }
    return S_OK;
}

// Interleaved float frames to the lossy encoder, in its float layout, packed or planar.
HRESULT AudioFileWriter::Encode(const float* samples, int frames, std::string* reason) {
    metering.Add(reinterpret_cast<const uint8_t*>(samples), frames);
    const int channels = plan.layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(plan.sampleFormat) != 0;
    while (frames > 0) {
        const int taken = std::min(frames, frameSize - pendingFrames);
        if (planar) {
            for (int c = 0; c < channels; ++c) {
                auto* const plane = reinterpret_cast<float*>(PendingAt(c));
                for (int i = 0; i < taken; ++i) plane[i] = samples[static_cast<ptrdiff_t>(i) * channels + c];
            }
        } else {
            std::memcpy(PendingAt(0), samples, static_cast<size_t>(taken) * static_cast<size_t>(channels) * sizeof(float));
        }
        pendingFrames += taken;
        samples += static_cast<ptrdiff_t>(taken) * channels;
        frames -= taken;
        if (pendingFrames == frameSize) RETURN_IF_FAILED(SendPending(reason));
    }
    return S_OK;
}

HRESULT AudioFileWriter::SendPending(std::string* reason) {
    pending->nb_samples = pendingFrames;
    // Times count samples at the encoder's rate, matching its time base of one sample: with full
    // frames of 4096 the stamps run 0, 4096, 8192.
    pending->pts = framesSent;
    framesSent += pendingFrames;
    pendingFrames = 0;
    int error = avcodec_send_frame(encoder.get(), pending.get());
    if (error < 0) return Failed(error, reason);
    // Packets are taken out after every frame, because an encoder whose output is not read
    // eventually refuses more input.
    RETURN_IF_FAILED(Drain(reason));
    // Restored before the next call, which sizes any replacement buffer by this count; a short
    // count would leave too little room for a full frame.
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
        // EAGAIN means the encoder wants more input, and EOF that it is empty after the closing
        // null frame. Both are normal ends here.
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return S_OK;
        if (error < 0) return Failed(error, reason);
        // If the muxer chose milliseconds, a stamp of 44100 at 44.1 kHz becomes 1000.
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, ready for the next round.
        error = av_interleaved_write_frame(muxer.get(), packet.get());
        if (error < 0) return Failed(error, reason);
    }
}

HRESULT AudioFileWriter::Finish(std::string* reason) {
    if (resampler) {
        RETURN_IF_FAILED(Resample(nullptr, 0, reason));
        RETURN_IF_FAILED(FlushLimiter(reason));
    }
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
