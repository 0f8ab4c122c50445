// Owners of the FFmpeg objects the file writer uses, so that no path out of a function leaks
// one. Each frees its object with the library's own release call.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

struct OutputFormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
struct EncoderDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct EncoderPacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct EncoderFrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct EncoderResamplerDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using OutputFormatOwner = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;
using EncoderOwner = std::unique_ptr<AVCodecContext, EncoderDeleter>;
using EncoderPacketOwner = std::unique_ptr<AVPacket, EncoderPacketDeleter>;
using EncoderFrameOwner = std::unique_ptr<AVFrame, EncoderFrameDeleter>;
using EncoderResamplerOwner = std::unique_ptr<SwrContext, EncoderResamplerDeleter>;
