/*
 * Walks a list of filters fixed at creation, so a filter that joins or leaves the graph later does
 * not change the walk.
 */
#include "platform/media/graph/detail/filter_enumerator.h"

FilterEnumerator* FilterEnumerator::Create(std::vector<ComPtr<IBaseFilter>> filters) {
    return new FilterEnumerator(std::move(filters));
}

HRESULT FilterEnumerator::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumFilters) {
        *object = static_cast<IEnumFilters*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FilterEnumerator::AddRef() { return ++refCount; }

ULONG FilterEnumerator::Release() {
    const ULONG left = --refCount;
    if (left == 0) delete this;
    return left;
}

HRESULT FilterEnumerator::Next(ULONG wanted, IBaseFilter** out, ULONG* fetched) {
    if (out == nullptr) return E_POINTER;
    if (fetched == nullptr && wanted > 1) return E_INVALIDARG;
    ULONG count = 0;
    while (count < wanted && position < filters.size()) {
        // The copy takes a reference and Detach passes it to the caller, while the list keeps its
        // own for a walk after Reset.
        out[count] = ComPtr<IBaseFilter>(filters[position++]).Detach();
        ++count;
    }
    if (fetched != nullptr) *fetched = count;
    // With 2 filters left and 3 wanted, the caller gets 2 and S_FALSE.
    return count == wanted ? S_OK : S_FALSE;
}

HRESULT FilterEnumerator::Reset() {
    position = 0;
    return S_OK;
}
