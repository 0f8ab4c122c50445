// The list of command-line arguments: an array of WideText entries with the WideText growth
// rule applied to entries. GUI thread only.
#pragma once

#include <memory>

#include "app/wide_text.h"

class ArgList {
public:
    // Empty: count 0, capacity 0, a valid zero-length entry array.
    ArgList();
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;
    ArgList& operator=(ArgList&&) noexcept = default;
    ~ArgList() = default;

    // Indexing at or beyond the count first grows the list to index + 1 entries; the new
    // entries are empty. A growth moves every entry, so a reference obtained earlier is
    // no longer valid afterwards.
    WideText& operator[](int32_t index);

    int32_t Count() const { return argCount; }
    int32_t Capacity() const { return capacity; }

private:
    // A new array of the smallest power of two entries at least `needed`, each existing
    // entry copied deeply into it.
    void Reserve(int32_t needed);

    std::unique_ptr<WideText[]> entries;
    int32_t argCount = 0;
    int32_t capacity = 0;
};
