// An IStream over a growable block of memory, with a read/write position.
#pragma once

#include <atomic>
#include <vector>

#include "platform/com/stream.h"

class MemoryStream final : public IStream {
public:
    // A new empty stream with one reference owned by the caller.
    static MemoryStream* Create();
    // A new stream holding a copy of `bytes`, positioned at its start; one reference.
    static MemoryStream* Create(const std::vector<BYTE>& bytes);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Read(void* buffer, ULONG size, ULONG* bytesRead) override;
    HRESULT Write(const void* buffer, ULONG size, ULONG* bytesWritten) override;

    // Everything written so far, whatever the position.
    const std::vector<BYTE>& Bytes() const { return bytes; }
    void Rewind() { position = 0; }
    // The next `count` calls of Read or Write fail with `failure` and move nothing.
    void FailNextCalls(int count, HRESULT failure);

private:
    MemoryStream() = default;
    ~MemoryStream() = default;
    bool TakeFailure(HRESULT* failure);

    std::atomic<ULONG> refCount{1};
    std::vector<BYTE> bytes;
    size_t position = 0;
    int failuresPending = 0;
    HRESULT failureCode = S_OK;
};
