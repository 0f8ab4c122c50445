/*
 * Checks the in-memory stream: reads move a position forward and report how much they got, writes
 * append, and failures can be ordered in advance. Each test adopts the reference that Create
 * returns, so the ComPtr releases it.
 */
#include <gtest/gtest.h>

#include "platform/com/com_ptr.h"
#include "platform/com/memory_stream.h"

namespace {

ComPtr<MemoryStream> StreamOf(std::vector<BYTE> bytes) {
    return ComPtr<MemoryStream>::Adopt(MemoryStream::Create(bytes));
}

}  // namespace

TEST(MemoryStream, ReadReportsTheBytesActuallyRead) {
    auto stream = StreamOf({1, 2, 3});
    BYTE buffer[8] = {};
    ULONG read = 99;
    EXPECT_EQ(stream->Read(buffer, 2, &read), S_OK);
    EXPECT_EQ(read, 2u);
    // Eight bytes are asked for and one is left: a short read is still S_OK, as is the empty one
    // after it, so callers must look at the count.
    EXPECT_EQ(stream->Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(stream->Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 0u);
}

TEST(MemoryStream, WritesAppendAndCanBeReadBack) {
    auto stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create());
    const BYTE data[] = {7, 8, 9};
    ULONG written = 0;
    EXPECT_EQ(stream->Write(data, 3, &written), S_OK);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(stream->Bytes(), (std::vector<BYTE>{7, 8, 9}));
    stream->Rewind();
    BYTE back[3] = {};
    EXPECT_EQ(stream->Read(back, 3, nullptr), S_OK);
    EXPECT_EQ(back[2], 9);
}

TEST(MemoryStream, FailsTheNextCallsItIsToldTo) {
    auto stream = StreamOf({1, 2, 3, 4});
    // Reads and writes draw on the same count: one of each uses up the two failures, and the third
    // call succeeds with the first byte.
    stream->FailNextCalls(2, STG_E_READFAULT);
    BYTE buffer[1];
    ULONG read = 5;
    EXPECT_EQ(stream->Read(buffer, 1, &read), STG_E_READFAULT);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(stream->Write(buffer, 1, nullptr), STG_E_READFAULT);
    EXPECT_EQ(stream->Read(buffer, 1, &read), S_OK);
    EXPECT_EQ(buffer[0], 1) << "a failed call moves nothing";
}

TEST(MemoryStream, AnswersItsInterfacesOnly) {
    auto stream = ComPtr<MemoryStream>::Adopt(MemoryStream::Create());
    ComPtr<IStream> asStream;
    EXPECT_EQ(stream.As(IID_IStream, &asStream), S_OK);
    ComPtr<IUnknown> other;
    void* raw = reinterpret_cast<void*>(1);
    EXPECT_EQ(stream->QueryInterface(GUID{1, 2, 3, {}}, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);
}
