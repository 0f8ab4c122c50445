/*
 * Copies a terminated string into task memory that the receiver can free.
 */
#include "framework/task_string.h"

#include <cstring>

#include "platform/com/task_memory.h"
#include "platform/com/wide_string.h"

HRESULT DuplicateTaskString(LPCWSTR text, LPWSTR* copy) {
    if (copy == nullptr) return E_POINTER;
    // The extra character is the terminator: "Out" takes 4 characters, 8 bytes.
    const size_t bytes = (static_cast<size_t>(lstrlenW(text)) + 1) * sizeof(WCHAR);
    *copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*copy == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*copy, text, bytes);
    return S_OK;
}
