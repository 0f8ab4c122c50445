// An FFmpeg output context that writes to and seeks in an open file descriptor, so that the
// file a muxer writes is exactly the one its caller created. Write errors keep errno's value
// (a full disk, a file-size limit), so the message can say what happened.
#pragma once

#include <memory>

extern "C" {
#include <libavformat/avio.h>
}

struct DescriptorOutputDeleter {
    void operator()(AVIOContext* context) const;
};
using DescriptorOutput = std::unique_ptr<AVIOContext, DescriptorOutputDeleter>;

// Writes to `descriptor`, which stays the caller's and must outlive the context; empty when
// memory runs out.
DescriptorOutput OpenDescriptorOutput(int descriptor);
