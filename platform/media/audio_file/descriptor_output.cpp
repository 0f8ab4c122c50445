/*
 * Adapts a plain file descriptor to FFmpeg's buffered I/O through a write and a seek callback. A
 * small heap object carries the descriptor to both callbacks and is freed with the context, while
 * the descriptor itself is left open.
 */
#include "platform/media/audio_file/detail/descriptor_output.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kBufferBytes = 64 * 1024;

struct Descriptor {
    int fd;
};

int WritePacket(void* opaque, uint8_t* data, int size) {
    const int fd = static_cast<Descriptor*>(opaque)->fd;
    int done = 0;
    // The system may accept only part of the data, so the rest is offered again.
    while (done < size) {
        const ssize_t wrote = write(fd, data + done, static_cast<size_t>(size - done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return AVERROR(errno);
        // A write that takes nothing would loop forever; the disk is full.
        if (wrote == 0) return AVERROR(ENOSPC);
        done += static_cast<int>(wrote);
    }
    return size;
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
    const int fd = static_cast<Descriptor*>(opaque)->fd;
    // A size query must not move the file position, so the old one is restored after the end is
    // found.
    if (whence == AVSEEK_SIZE) {
        const off_t at = lseek(fd, 0, SEEK_CUR);
        const off_t end = lseek(fd, 0, SEEK_END);
        if (at < 0 || end < 0 || lseek(fd, at, SEEK_SET) < 0) return AVERROR(errno);
        return end;
    }
    // AVSEEK_FORCE is FFmpeg's own flag and must be removed before lseek sees the mode.
    const off_t moved = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return moved < 0 ? AVERROR(errno) : moved;
}

}  // namespace

void DescriptorOutputDeleter::operator()(AVIOContext* context) const {
    delete static_cast<Descriptor*>(context->opaque);
    // Freed through the context because libavformat may have replaced the buffer it was given.
    av_freep(&context->buffer);
    avio_context_free(&context);
}

DescriptorOutput OpenDescriptorOutput(int descriptor) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer == nullptr) return {};
    auto* opaque = new Descriptor{descriptor};
    AVIOContext* context = avio_alloc_context(buffer, kBufferBytes, 1, opaque, nullptr, WritePacket, Seek);
    if (context == nullptr) {
        av_free(buffer);
        delete opaque;
        return {};
    }
    return DescriptorOutput(context);
}
