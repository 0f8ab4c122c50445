/*
 * Implements a reference-counted stream over a vector in which reads and writes share one
 * position, so written data is read back after Rewind. Both calls clear the caller's count, then
 * use up a pending injected failure, then check the buffer; a failing call therefore leaves bytes
 * and position unchanged. Only the reference count is atomic.
 */
#include "platform/com/memory_stream.h"

#include <algorithm>
#include <cassert>
#include <cstring>

MemoryStream* MemoryStream::Create() { return new MemoryStream(); }

MemoryStream* MemoryStream::Create(const std::vector<BYTE>& content) {
    auto* stream = new MemoryStream();
    stream->bytes = content;
    return stream;
}

HRESULT MemoryStream::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IStream) {
        *object = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MemoryStream::AddRef() { return ++refCount; }

ULONG MemoryStream::Release() {
    assert(refCount > 0);
    // Kept in a local because the member is gone after delete.
    const ULONG left = --refCount;
    if (left == 0) delete this;
    return left;
}

bool MemoryStream::TakeFailure(HRESULT* failure) {
    if (failuresPending == 0) return false;
    --failuresPending;
    *failure = failureCode;
    return true;
}

HRESULT MemoryStream::Read(void* buffer, ULONG size, ULONG* bytesRead) {
    if (bytesRead != nullptr) *bytesRead = 0;
    HRESULT failure = S_OK;
    if (TakeFailure(&failure)) return failure;
    if (buffer == nullptr && size > 0) return E_POINTER;
    // Clamping keeps the unsigned subtraction from wrapping. With 10 bytes and position 8, reading
    // 4 copies 2 and still returns S_OK; the next read reports 0.
    const size_t available = bytes.size() - std::min(position, bytes.size());
    const size_t count = std::min<size_t>(size, available);
    if (count > 0) std::memcpy(buffer, bytes.data() + position, count);
    position += count;
    if (bytesRead != nullptr) *bytesRead = static_cast<ULONG>(count);
    return S_OK;
}

HRESULT MemoryStream::Write(const void* buffer, ULONG size, ULONG* bytesWritten) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    HRESULT failure = S_OK;
    if (TakeFailure(&failure)) return failure;
    if (buffer == nullptr && size > 0) return E_POINTER;
    // Grows only for a write past the end: 4 bytes at position 8 of 10 make the size 12, while an
    // earlier write keeps the tail.
    if (bytes.size() < position + size) bytes.resize(position + size);
    if (size > 0) std::memcpy(bytes.data() + position, buffer, size);
    position += size;
    if (bytesWritten != nullptr) *bytesWritten = size;
    return S_OK;
}

void MemoryStream::FailNextCalls(int count, HRESULT failure) {
    failuresPending = count;
    failureCode = failure;
}
