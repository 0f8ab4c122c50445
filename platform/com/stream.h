// A sequential byte stream, as persistence reads and writes it.
#pragma once

#include "platform/com/unknown.h"

constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IStream : public IUnknown {
public:
    // Reads up to `size` bytes; `bytesRead` (may be null) receives the count actually read,
    // which is below `size` at the end of the stream. Any thread, one at a time.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* bytesRead) = 0;
    // Writes `size` bytes; `bytesWritten` (may be null) receives the count written.
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* bytesWritten) = 0;

protected:
    ~IStream() = default;
};
