// IEnumFilters over a snapshot of the graph's filters, taken when the enumerator is made.
#pragma once

#include <atomic>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/graph.h"

class FilterEnumerator final : public IEnumFilters {
public:
    // A new enumerator with one reference owned by the caller; it holds its own references
    // on the filters.
    static FilterEnumerator* Create(std::vector<ComPtr<IBaseFilter>> filters);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // S_OK when all wanted filters were handed out, S_FALSE when fewer were; a count
    // pointer is needed for more than one.
    HRESULT Next(ULONG wanted, IBaseFilter** filters, ULONG* fetched) override;
    HRESULT Reset() override;

private:
    explicit FilterEnumerator(std::vector<ComPtr<IBaseFilter>> filters) : filters(std::move(filters)) {}
    ~FilterEnumerator() = default;

    std::atomic<ULONG> refCount{1};
    std::vector<ComPtr<IBaseFilter>> filters;
    size_t position = 0;
};
