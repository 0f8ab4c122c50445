// IEnumMediaTypes over a fixed list of types that a pin offers.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "framework/media_type_record.h"
#include "platform/dshow/pin.h"

class MediaTypeEnumerator final : public IEnumMediaTypes {
public:
    // Takes over the types; one reference owned by the caller.
    static MediaTypeEnumerator* Create(std::vector<std::shared_ptr<MediaTypeRecord>> types);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Each type handed out is a task-memory copy owned by the caller (DestroyTaskType).
    HRESULT Next(ULONG wanted, AM_MEDIA_TYPE** types, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumMediaTypes** copy) override;

private:
    explicit MediaTypeEnumerator(std::vector<std::shared_ptr<MediaTypeRecord>> types) : types(std::move(types)) {}
    ~MediaTypeEnumerator() = default;

    std::atomic<ULONG> refCount{1};
    std::vector<std::shared_ptr<MediaTypeRecord>> types;
    size_t position = 0;
};
