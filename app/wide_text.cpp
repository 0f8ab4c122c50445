/*
 * Keeps the text in one owned block, of which the first `count` units are in use. Indexing and
 * appending both grow it through Reserve, which may replace the block, so earlier Data() pointers
 * and unit references do not survive growth.
 */
#include "app/wide_text.h"

#include <algorithm>
#include <cstdlib>

WideText::WideText() : block(new WCHAR[0]) {}

WideText::WideText(const WideText& other)
    : block(new WCHAR[CapacityFor(other.count)]), count(other.count), capacity(CapacityFor(other.count)) {
    std::copy(other.block.get(), other.block.get() + count, block.get());
}

WideText& WideText::operator=(const WideText& other) {
    // The copy is complete before it is moved in, so a failed allocation leaves this text
    // unchanged.
    if (this != &other) *this = WideText(other);
    return *this;
}

int32_t WideText::CapacityFor(int32_t needed) {
    if (needed <= 0) return 0;
    // A text of 2^30 code units or more is beyond anything the player builds.
    if (needed > (1 << 30)) std::abort();
    // A need of 5 gives 8, and 8 stays 8. The limit above keeps the doubling from overflowing.
    int32_t result = 1;
    while (result < needed) result *= 2;
    return result;
}

void WideText::Reserve(int32_t needed) {
    if (needed <= capacity) return;
    const int32_t grown = CapacityFor(needed);
    std::unique_ptr<WCHAR[]> larger(new WCHAR[grown]);
    std::copy(block.get(), block.get() + count, larger.get());
    block = std::move(larger);
    capacity = grown;
}

WCHAR& WideText::operator[](int32_t index) {
    if (index >= count) {
        Reserve(index + 1);
        // A new block's units are uninitialised, so the gap up to the index is cleared too.
        std::fill(block.get() + count, block.get() + index + 1, WCHAR{0});
        count = index + 1;
    }
    return block[index];
}

void WideText::Append(WCHAR unit) { (*this)[count] = unit; }

// `units` must not point into this text, since Reserve may free the block before the copy.
void WideText::Append(const WCHAR* units, int32_t length) {
    Reserve(count + length);
    std::copy(units, units + length, block.get() + count);
    count += length;
}
