/*
 * Saves and loads an object as a version number followed by the derived class's fields, written as
 * fixed-width text. The fields carry no names, so SaveFields and LoadFields must handle them in
 * the same order, going through WriteIntText and ReadIntText.
 */
#include "framework/persist_stream_base.h"

#include <cstdio>

#include "platform/dshow/errors.h"

namespace {

bool IsFieldEnd(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0; }

// One character, or VFW_E_INVALID_FILE_FORMAT when the stream ends inside the field.
HRESULT ReadCharacter(IStream* stream, WCHAR* character) {
    BYTE bytes[2] = {0, 0};
    ULONG count = 0;
    RETURN_IF_FAILED(stream->Read(bytes, sizeof bytes, &count));
    // Read can succeed with fewer bytes than asked for, so the count decides; a single leftover
    // byte is also a cut-off field.
    if (count < sizeof bytes) return VFW_E_INVALID_FILE_FORMAT;
    *character = static_cast<WCHAR>(bytes[0] | (bytes[1] << 8));
    return S_OK;
}

}  // namespace

HRESULT PersistStreamBase::IsDirty() { return dirty ? S_OK : S_FALSE; }

HRESULT PersistStreamBase::Load(IStream* stream) {
    if (stream == nullptr) return E_POINTER;
    HRESULT result = S_OK;
    // The version is stored before LoadFields runs, so an override can read older layouts by it.
    loadedVersion = ReadIntText(stream, &result);
    RETURN_IF_FAILED(result);
    return LoadFields(stream);
}

HRESULT PersistStreamBase::Save(IStream* stream, BOOL clearDirty) {
    if (stream == nullptr) return E_POINTER;
    RETURN_IF_FAILED(WriteIntText(stream, PersistVersion()));
    const HRESULT result = SaveFields(stream);
    RETURN_IF_FAILED(result);
    // Reached only after the version and the fields were written; a failed save leaves the flag as
    // it was.
    dirty = !clearDirty;
    return result;
}

HRESULT PersistStreamBase::GetSizeMax(ULARGE_INTEGER* size) {
    if (size == nullptr) return E_POINTER;
    // MaxPersistSize counts the derived fields alone: with two of them it returns 48, and the
    // total is 72.
    size->QuadPart = kIntTextBytes + static_cast<ULONGLONG>(static_cast<ULONG>(MaxPersistSize()));
    return S_OK;
}

HRESULT PersistStreamBase::WriteIntText(IStream* stream, LONG value) {
    char digits[16];
    // The width of 11 includes the sign: 42 becomes "00000000042 " and -5 becomes "-0000000005 ",
    // 12 characters or 24 bytes either way.
    std::snprintf(digits, sizeof digits, "%011d ", static_cast<int>(value));
    BYTE text[kIntTextBytes];
    for (ULONG i = 0; i < kIntTextBytes / 2; ++i) {
        text[2 * i] = static_cast<BYTE>(digits[i]);
        text[2 * i + 1] = 0;
    }
    return stream->Write(text, kIntTextBytes, nullptr);
}

LONG PersistStreamBase::ReadIntText(IStream* stream, HRESULT* result) {
    *result = S_OK;
    WCHAR c = 0;
    HRESULT hr = ReadCharacter(stream, &c);
    const bool negative = SUCCEEDED(hr) && c == u'-';
    if (negative) hr = ReadCharacter(stream, &c);
    // Unsigned, so that the wrap of -2147483648 is defined.
    uint32_t value = 0;
    while (SUCCEEDED(hr) && c >= u'0' && c <= u'9') {
        value = value * 10u + static_cast<uint32_t>(c - u'0');
        // The last read of the loop takes the separator too, which leaves the stream at the start
        // of the next field.
        hr = ReadCharacter(stream, &c);
    }
    if (SUCCEEDED(hr) && !IsFieldEnd(c)) hr = VFW_E_INVALID_FILE_FORMAT;
    if (FAILED(hr)) {
        *result = hr;
        return 0;
    }
    return static_cast<LONG>(negative ? 0u - value : value);
}
