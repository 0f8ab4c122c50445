// A growable UTF-16 text. Whenever more room is needed the block is replaced by one whose
// capacity is the smallest power of two at least the needed count; it never shrinks.
// Nothing adds a terminator implicitly: append a 0 before handing the text to the window
// system.
#pragma once

#include <memory>

#include "platform/com/types.h"

class WideText {
public:
    WideText();
    WideText(const WideText& other);
    WideText& operator=(const WideText& other);
    WideText(WideText&&) noexcept = default;
    WideText& operator=(WideText&&) noexcept = default;
    ~WideText() = default;

    // Indexing at or beyond the count first grows the count to index + 1 (new units are 0).
    WCHAR& operator[](int32_t index);
    void Append(WCHAR unit);
    void Append(const WCHAR* units, int32_t length);
    // Count to 0; the block and its capacity stay.
    void Clear() { count = 0; }

    const WCHAR* Data() const { return block.get(); }
    int32_t Count() const { return count; }
    int32_t Capacity() const { return capacity; }

    // The smallest power of two (1, 2, 4, ...) that is at least `needed`; 0 for 0.
    static int32_t CapacityFor(int32_t needed);

private:
    void Reserve(int32_t needed);

    std::unique_ptr<WCHAR[]> block;
    int32_t count = 0;
    int32_t capacity = 0;
};
