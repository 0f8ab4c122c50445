// Owners of the FFmpeg objects that pictures live in: frames, buffer references and libswscale
// contexts, so that no path out of a function leaks one. Each frees its object with the
// library's own release call.
#pragma once

#include <memory>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct BufferReferenceDeleter {
    void operator()(AVBufferRef* reference) const { av_buffer_unref(&reference); }
};
struct ScalerDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using FrameOwner = std::unique_ptr<AVFrame, FrameDeleter>;
using BufferReferenceOwner = std::unique_ptr<AVBufferRef, BufferReferenceDeleter>;
using ScalerOwner = std::unique_ptr<SwsContext, ScalerDeleter>;
