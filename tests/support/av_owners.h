// Owners of the FFmpeg objects the test media makers use, so that no early return leaks one,
// the text of an FFmpeg error code, and the opening of an encoder with its stream.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

struct FormatOutputDeleter {
    void operator()(AVFormatContext* context) const {
        if (!(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct FormatInputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using OutputContext = std::unique_ptr<AVFormatContext, FormatOutputDeleter>;
using InputContext = std::unique_ptr<AVFormatContext, FormatInputDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

// "step: FFmpeg's text for code".
inline std::string ErrorText(const std::string& step, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return step + ": " + text;
}

// Opens `codec` (with `encoder`, or the one it was allocated for) and adds its stream to
// `file`, with the codec's time base and parameters. False, with *error, on a failure.
inline bool OpenEncodedStream(AVFormatContext* file, AVCodecContext* codec, const AVCodec* encoder, AVStream** stream,
                              std::string* error) {
    if (file->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(codec, encoder, nullptr);
    if (result < 0) {
        const AVCodec* opened = encoder != nullptr ? encoder : codec->codec;
        *error = ErrorText(std::string("avcodec_open2 ") + (opened != nullptr ? opened->name : "?"), result);
        return false;
    }
    *stream = avformat_new_stream(file, nullptr);
    if (*stream == nullptr) {
        *error = "avformat_new_stream failed";
        return false;
    }
    (*stream)->time_base = codec->time_base;
    result = avcodec_parameters_from_context((*stream)->codecpar, codec);
    if (result < 0) *error = ErrorText("avcodec_parameters_from_context", result);
    return result >= 0;
}
