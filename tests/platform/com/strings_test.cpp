/*
 * Checks the Windows-style text and memory helpers: GUID text and equality, length-prefixed
 * strings, task memory and wide-string functions. Each test stands alone and frees what it
 * allocates.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/task_memory.h"
#include "platform/com/wide_string.h"

TEST(Guid, FormatsAsRegistryText) {
    constexpr GUID id = {0xD616F350, 0xD622, 0x11CE, {0xAA, 0xC5, 0x00, 0x20, 0xAF, 0x0B, 0x99, 0xA3}};
    EXPECT_EQ(FormatGuid(id), "{D616F350-D622-11CE-AAC5-0020AF0B99A3}");
    EXPECT_EQ(FormatGuid(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, EqualityLooksAtEveryByte) {
    GUID a = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    GUID b = a;
    EXPECT_EQ(a, b);
    // Changing the last byte catches a comparison that stops early.
    b.Data4[7] = 12;
    EXPECT_NE(a, b);
}

TEST(Bstr, CarriesByteLengthPrefixAndTerminator) {
    BSTR text = SysAllocString(u"abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    uint32_t prefix = 0;
    // The four bytes before the text hold its length in bytes, not characters: 3 characters of 2
    // bytes give 6.
    std::memcpy(&prefix, reinterpret_cast<BYTE*>(text) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(text[3], 0);
    EXPECT_EQ(lstrcmpW(text, u"abc"), 0);
    SysFreeString(text);
    SysFreeString(nullptr);
}

TEST(Bstr, NullTextGivesEmptyStringAndAllocationFailureGivesNull) {
    BSTR empty = SysAllocString(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
    // One failure is ordered, so the first string is null and the second succeeds.
    FailNextTaskAllocations(1);
    EXPECT_EQ(SysAllocString(u"x"), nullptr);
    BSTR after = SysAllocString(u"x");
    EXPECT_NE(after, nullptr);
    SysFreeString(after);
}

TEST(TaskMemory, ZeroBytesIsAValidBlock) {
    void* block = CoTaskMemAlloc(0);
    EXPECT_NE(block, nullptr);
    CoTaskMemFree(block);
}

TEST(WideString, LengthCompareAndBoundedCopy) {
    EXPECT_EQ(lstrlenW(u"Input"), 5);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrcmpW(u"In", u"In"), 0);
    EXPECT_NE(lstrcmpW(u"In", u"in"), 0);
    EXPECT_LT(lstrcmpW(u"In", u"Input"), 0);
    WCHAR target[4];
    // The size includes the terminator: 4 leaves room for three characters, so "Output" is cut to
    // "Out".
    lstrcpynW(target, u"Output", 4);
    EXPECT_EQ(lstrcmpW(target, u"Out"), 0);
}
