// The bytes of one local media file for FFmpeg: the name is opened once, without waiting on
// a FIFO or device that has no writer, the opened descriptor is checked to be a regular
// file, and FFmpeg reads that same descriptor, so a name swapped after the check cannot
// bring in anything else.
#pragma once

#include <memory>
#include <string>

#include "platform/com/hresult.h"

struct AVIOContext;

// A directory was named instead of a file, and a FIFO, device or socket.
constexpr HRESULT E_FILE_IS_DIRECTORY = MakeResult(0x8007010Bu);
constexpr HRESULT E_FILE_NOT_REGULAR = MakeResult(0x800700DEu);

class FileInput {
public:
    // Opens the file at the absolute path. On success *input owns the new object; on failure
    // it is empty, the result is STG_E_FILENOTFOUND, E_ACCESSDENIED, E_FILE_IS_DIRECTORY,
    // E_FILE_NOT_REGULAR or E_OUTOFMEMORY, and *reason (when not null) says why in words.
    static HRESULT Open(const std::string& path, std::unique_ptr<FileInput>* input, std::string* reason);
    // Closes the descriptor; the format context that read through Context() must be closed first.
    ~FileInput();
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    // The reader to set as the format context's `pb`; it stays owned by this object.
    AVIOContext* Context() const { return context; }

private:
    explicit FileInput(int descriptor) : descriptor(descriptor) {}
    static int ReadCallback(void* self, uint8_t* buffer, int size);
    static int64_t SeekCallback(void* self, int64_t offset, int whence);

    const int descriptor;
    AVIOContext* context = nullptr;
};
