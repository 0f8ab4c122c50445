/*
 * Keeps each string in one task memory block and hands out a pointer just past the 4-byte prefix.
 * Freeing and measuring step back over that prefix, so they work only on pointers made here.
 */
#include "platform/com/bstr.h"

#include <cstring>

#include "platform/com/task_memory.h"
#include "platform/com/wide_string.h"

BSTR SysAllocStringLen(const WCHAR* text, UINT length) {
    // Widened before multiplying so the product cannot wrap; the next check keeps the whole block
    // within 32 bits.
    const uint64_t bytes = uint64_t{length} * sizeof(WCHAR);
    if (bytes > UINT32_MAX - sizeof(uint32_t) - sizeof(WCHAR)) return nullptr;
    // For "abc" the block is 4 + 6 + 2 = 12 bytes with prefix 6, which SysStringLen turns back
    // into 3.
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(uint32_t) + bytes + sizeof(WCHAR)));
    if (block == nullptr) return nullptr;
    const auto prefix = static_cast<uint32_t>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* characters = reinterpret_cast<WCHAR*>(block + sizeof prefix);
    if (text != nullptr) {
        std::memcpy(characters, text, bytes);
    } else {
        std::memset(characters, 0, bytes);
    }
    characters[length] = 0;
    return characters;
}

BSTR SysAllocString(LPCWSTR text) {
    const auto length = text == nullptr ? 0 : static_cast<UINT>(lstrlenW(text));
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text == nullptr) return;
    CoTaskMemFree(reinterpret_cast<BYTE*>(text) - sizeof(uint32_t));
}

UINT SysStringLen(BSTR text) {
    if (text == nullptr) return 0;
    uint32_t prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<BYTE*>(text) - sizeof prefix, sizeof prefix);
    return prefix / sizeof(WCHAR);
}
