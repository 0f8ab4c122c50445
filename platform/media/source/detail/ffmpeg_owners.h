// Owners of the FFmpeg objects the media source uses, so that no path out of a function leaks
// one. Each frees its object with the library's own release call; the frames' owner is the
// pictures' own (FrameOwner).
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include "platform/media/formats/picture_owners.h"

struct InputFormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

using InputFormatOwner = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using CodecContextOwner = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using PacketOwner = std::unique_ptr<AVPacket, PacketDeleter>;
using ResamplerOwner = std::unique_ptr<SwrContext, ResamplerDeleter>;
