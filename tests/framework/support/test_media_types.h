// Media types for tests and an IEnumMediaTypes over a list of them.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "framework/media_type_record.h"
#include "platform/dshow/pin.h"

using TypeRecord = std::unique_ptr<MediaTypeRecord>;

// A wave-format audio type (MEDIATYPE_Audio, FORMAT_WaveFormatEx).
TypeRecord AudioType(WORD formatTag, WORD bitsPerSample, WORD channels = 2, DWORD samplesPerSecond = 44100);
// A video type with a small format block that is not a wave format.
TypeRecord VideoType();
// A type with only the major type set: a pattern, partial.
TypeRecord MajorTypeOnly(const GUID& major);
TypeRecord CopyType(const AM_MEDIA_TYPE& type);

// A copy of `source` that is itself task memory (free it with DestroyTaskType).
AM_MEDIA_TYPE* CopyToTaskType(const AM_MEDIA_TYPE& source);

// Hands out copies of a fixed list of types, in order. One reference at creation.
class TypeListEnumerator final : public IEnumMediaTypes {
public:
    static TypeListEnumerator* Create(const std::vector<const AM_MEDIA_TYPE*>& types);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Next(ULONG wanted, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes** copy) override;

private:
    using TypeList = std::vector<TypeRecord>;
    explicit TypeListEnumerator(std::shared_ptr<const TypeList> types) : types(std::move(types)) {}
    ~TypeListEnumerator() = default;

    std::shared_ptr<const TypeList> types;
    size_t position = 0;
    std::atomic<ULONG> refCount{1};
};
