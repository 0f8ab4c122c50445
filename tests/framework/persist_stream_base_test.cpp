/*
 * Pins down the text format in which persistent objects are stored and the handling of the dirty
 * flag around it. An integer is written as 11 UTF-16 characters, zero-padded with a possible
 * leading minus, and one space. Save writes a version in this form and then calls SaveFields; Load
 * reads the version and then calls LoadFields, so both hooks must handle the same fields in the
 * same order. A memory stream holds the bytes and can be told to fail its next calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/persist_stream_base.h"
#include "platform/com/com_ptr.h"
#include "platform/com/memory_stream.h"
#include "platform/dshow/errors.h"

namespace {

std::vector<BYTE> Utf16(const std::u16string& text) {
    std::vector<BYTE> bytes;
    for (char16_t c : text) {
        // Low byte first: '7' (0x0037) becomes 37 00.
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

ComPtr<MemoryStream> StreamOf(const std::u16string& text) {
    return ComPtr<MemoryStream>::Adopt(MemoryStream::Create(Utf16(text)));
}

// An object that saves two integers after the version.
class TwoFields final : public PersistStreamBase {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // No counting: the objects live on the stack and must not delete themselves.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }

    // Two fields of 12 characters at 2 bytes each: 2 * 12 * 2 = 48. The version is not included.
    LONG MaxPersistSize() override { return 48; }
    HRESULT SaveFields(IStream* stream) override {
        RETURN_IF_FAILED(WriteIntText(stream, first));
        return WriteIntText(stream, second);
    }
    // Each field is checked before the next is read. If the second fails, the first has already
    // been replaced.
    HRESULT LoadFields(IStream* stream) override {
        HRESULT result = S_OK;
        first = ReadIntText(stream, &result);
        RETURN_IF_FAILED(result);
        second = ReadIntText(stream, &result);
        return result;
    }
    void MarkDirty() { dirty = TRUE; }
    LONG Version() const { return loadedVersion; }

    LONG first = 10;
    LONG second = -5;
};

// An object with no fields and the default hooks.
class NoFields final : public PersistStreamBase {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
};

}  // namespace

TEST(PersistStreamBase, WritesFixedWidthUtf16Fields) {
    struct Case {
        LONG value;
        std::u16string text;
    };
    // The smallest value fills all 11 places with a sign and ten digits. It is spelled -2147483647
    // - 1 because 2147483648 does not fit a 32-bit signed integer before the minus is applied.
    const Case cases[] = {
        {10, u"00000000010 "},
        {-5, u"-0000000005 "},
        {0, u"00000000000 "},
        {2147483647, u"02147483647 "},
        {-2147483647 - 1, u"-2147483648 "},
    };
    for (const Case& c : cases) {
        auto stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create());
        EXPECT_EQ(PersistStreamBase::WriteIntText(stream.Get(), c.value), S_OK);
        EXPECT_EQ(stream->Bytes(), Utf16(c.text)) << c.value;
    }
}

TEST(PersistStreamBase, ReadsFieldsBackWithTheirTerminators) {
    struct Case {
        std::u16string text;
        LONG value;
        HRESULT result;
    };
    // A space, tab or null ends a field. An end reached before any digit gives 0 with S_OK, even
    // after a lone minus; a foreign character or a stream that ends without a terminator is
    // malformed. The null is appended separately because a string built from a literal stops at
    // the first null.
    const Case cases[] = {
        {u"00000000010 ", 10, S_OK},
        {u"-0000000005 ", -5, S_OK},
        {u"-2147483648 ", -2147483647 - 1, S_OK},
        {u"12x", 0, VFW_E_INVALID_FILE_FORMAT},
        {u"7\t", 7, S_OK},
        {std::u16string(u"9") + u'\0', 9, S_OK},
        {u" 5", 0, S_OK},
        {u"- ", 0, S_OK},
        {u"", 0, VFW_E_INVALID_FILE_FORMAT},
        {u"123", 0, VFW_E_INVALID_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        auto stream = StreamOf(c.text);
        HRESULT result = E_FAIL;
        EXPECT_EQ(PersistStreamBase::ReadIntText(stream.Get(), &result), c.value);
        EXPECT_EQ(result, c.result);
    }
}

TEST(PersistStreamBase, FieldEndIsConsumedButNothingAfterIt) {
    // Six bytes: the read takes the 7 and the carriage return, four bytes, and leaves the line
    // feed as 0A 00. The buffer has room for more, so an unconsumed terminator would show.
    auto stream = StreamOf(u"7\r\n");
    HRESULT result = E_FAIL;
    EXPECT_EQ(PersistStreamBase::ReadIntText(stream.Get(), &result), 7);
    EXPECT_EQ(result, S_OK);
    BYTE rest[4] = {};
    ULONG read = 0;
    stream->Read(rest, sizeof rest, &read);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(rest[0], '\n');
}

TEST(PersistStreamBase, StreamEndingInsideAFieldIsMalformed) {
    // A lone byte: the read delivers fewer than two.
    auto stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create(std::vector<BYTE>{'4'}));
    HRESULT result = S_OK;
    EXPECT_EQ(PersistStreamBase::ReadIntText(stream.Get(), &result), 0);
    EXPECT_EQ(result, VFW_E_INVALID_FILE_FORMAT);
}

TEST(PersistStreamBase, FailingReadPassesItsFailureOn) {
    auto stream = StreamOf(u"00000000010 ");
    // The stream's own code must come out, not the malformed-file code used for short reads.
    stream->FailNextCalls(1, STG_E_READFAULT);
    HRESULT result = S_OK;
    EXPECT_EQ(PersistStreamBase::ReadIntText(stream.Get(), &result), 0);
    EXPECT_EQ(result, STG_E_READFAULT);
}

TEST(PersistStreamBase, SaveWritesVersionThenFieldsAndSetsDirtyFlag) {
    NoFields empty;
    auto stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create());
    EXPECT_EQ(empty.Save(stream.Get(), FALSE), S_OK);
    EXPECT_EQ(stream->Bytes(), Utf16(u"00000000000 "));
    // S_OK means dirty, S_FALSE means clean.
    EXPECT_EQ(empty.IsDirty(), S_OK) << "clear-dirty false leaves it dirty";

    TwoFields object;
    object.MarkDirty();
    auto full = ComPtr<MemoryStream>::Adopt(MemoryStream::Create());
    EXPECT_EQ(object.Save(full.Get(), TRUE), S_OK);
    EXPECT_EQ(full->Bytes(), Utf16(u"00000000000 00000000010 -0000000005 "));
    EXPECT_EQ(object.IsDirty(), S_FALSE);
}

TEST(PersistStreamBase, FailedSaveKeepsTheDirtyFlag) {
    TwoFields object;
    object.MarkDirty();
    auto stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create());
    // The one failure hits the version, the first thing written, and the request to clear the flag
    // is then not carried out.
    stream->FailNextCalls(1, STG_E_WRITEFAULT);
    EXPECT_EQ(object.Save(stream.Get(), TRUE), STG_E_WRITEFAULT);
    EXPECT_EQ(object.IsDirty(), S_OK);
}

TEST(PersistStreamBase, NoStreamIsRefusedAndChangesNothing) {
    TwoFields object;
    object.MarkDirty();
    EXPECT_EQ(object.Save(nullptr, TRUE), E_POINTER);
    EXPECT_EQ(object.IsDirty(), S_OK);
    EXPECT_EQ(object.Load(nullptr), E_POINTER);
    EXPECT_EQ(object.first, 10);
}

TEST(PersistStreamBase, LoadReadsVersionThenFields) {
    TwoFields object;
    auto stream = StreamOf(u"00000000003 -0000000042 00000000007 ");
    EXPECT_EQ(object.Load(stream.Get()), S_OK);
    EXPECT_EQ(object.Version(), 3);
    EXPECT_EQ(object.first, -42);
    EXPECT_EQ(object.second, 7);

    TwoFields broken;
    auto bad = StreamOf(u"x");
    EXPECT_EQ(broken.Load(bad.Get()), VFW_E_INVALID_FILE_FORMAT);
    EXPECT_EQ(broken.Version(), 0);
    EXPECT_EQ(broken.first, 10) << "fields untouched when the version cannot be read";
}

TEST(PersistStreamBase, SizeMaxAddsTheVersionField) {
    TwoFields object;
    ULARGE_INTEGER size{};
    EXPECT_EQ(object.GetSizeMax(&size), S_OK);
    // 48 for the fields plus 24 for the version. The object without fields reports the 24 alone,
    // so the default hook adds 0.
    EXPECT_EQ(size.QuadPart, 72u);
    NoFields empty;
    empty.GetSizeMax(&size);
    EXPECT_EQ(size.QuadPart, 24u);
    EXPECT_EQ(empty.GetSizeMax(nullptr), E_POINTER);
}
