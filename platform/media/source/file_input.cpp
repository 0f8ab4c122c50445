/*
 * Feeds FFmpeg the bytes of a regular file through custom I/O callbacks over one descriptor. Open
 * gives the descriptor to the new object at once, so a later failure closes it through the
 * destructor. The callbacks get that object back as their opaque pointer. Reads and seeks share
 * the descriptor's one file offset, so they must not overlap.
 */
#include "platform/media/source/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include "platform/media/source/ffmpeg_error.h"

namespace {

// FFmpeg's own file protocol reads in blocks of this size.
constexpr int kBufferBytes = 64 * 1024;

HRESULT OpenFailure(int error, std::string* reason) {
    const HRESULT result = error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP
                               ? STG_E_FILENOTFOUND
                               : error == EACCES || error == EPERM ? E_ACCESSDENIED : E_FAIL;
    if (reason != nullptr) *reason = FfmpegErrorText(AVERROR(error));
    return result;
}

}  // namespace

HRESULT FileInput::Open(const std::string& path, std::unique_ptr<FileInput>* input, std::string* reason) {
    input->reset();
    // Without O_NONBLOCK the open of a FIFO waits for a writer, possibly forever.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return OpenFailure(errno, reason);
    std::unique_ptr<FileInput> opened(new FileInput(descriptor));
    struct stat status {};
    // errno is read before `opened` is destroyed, so the close in the destructor cannot change the
    // error reported.
    if (fstat(descriptor, &status) != 0) return OpenFailure(errno, reason);
    if (!S_ISREG(status.st_mode)) {
        const bool directory = S_ISDIR(status.st_mode);
        if (reason != nullptr) *reason = directory ? "is a directory" : "is not a regular file";
        return directory ? E_FILE_IS_DIRECTORY : E_FILE_NOT_REGULAR;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer != nullptr) {
        opened->context = avio_alloc_context(buffer, kBufferBytes, 0, opened.get(), ReadCallback, nullptr, SeekCallback);
    }
    // Either allocation may have failed: without a context the buffer still belongs to this
    // function, and av_free accepts null.
    if (opened->context == nullptr) {
        av_free(buffer);
        if (reason != nullptr) *reason = "out of memory";
        return E_OUTOFMEMORY;
    }
    *input = std::move(opened);
    return S_OK;
}

FileInput::~FileInput() {
    // FFmpeg may have replaced the buffer since Open, so the context's current one is freed;
    // avio_context_free leaves it alone.
    if (context != nullptr) av_freep(&context->buffer);
    avio_context_free(&context);
    close(descriptor);
}

int FileInput::ReadCallback(void* self, uint8_t* buffer, int size) {
    const int descriptor = static_cast<FileInput*>(self)->descriptor;
    for (;;) {
        const ssize_t got = read(descriptor, buffer, static_cast<size_t>(size));
        if (got > 0) return static_cast<int>(got);
        // A read of 0 bytes is the end of the file, which FFmpeg expects as AVERROR_EOF and not as
        // 0.
        if (got == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

int64_t FileInput::SeekCallback(void* self, int64_t offset, int whence) {
    const int descriptor = static_cast<FileInput*>(self)->descriptor;
    if (whence == AVSEEK_SIZE) {
        struct stat status {};
        return fstat(descriptor, &status) == 0 ? static_cast<int64_t>(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a hint that FFmpeg may mix into `whence`; lseek knows only the plain values,
    // so it is masked out.
    const off_t moved = lseek(descriptor, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return moved < 0 ? AVERROR(errno) : static_cast<int64_t>(moved);
}
