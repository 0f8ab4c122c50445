/*
 * Walks a fixed list of media types and hands out deep copies in task memory, which the caller
 * must free. The position never passes the end of the list, and the object deletes itself on its
 * last Release.
 */
#include "platform/media/samples/media_type_enumerator.h"

#include "platform/com/task_memory.h"

MediaTypeEnumerator* MediaTypeEnumerator::Create(std::vector<std::shared_ptr<MediaTypeRecord>> types) {
    return new MediaTypeEnumerator(std::move(types));
}

HRESULT MediaTypeEnumerator::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumMediaTypes) {
        *object = static_cast<IEnumMediaTypes*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG MediaTypeEnumerator::AddRef() { return ++refCount; }

ULONG MediaTypeEnumerator::Release() {
    const ULONG left = --refCount;
    if (left == 0) delete this;
    return left;
}

HRESULT MediaTypeEnumerator::Next(ULONG wanted, AM_MEDIA_TYPE** out, ULONG* fetched) {
    if (out == nullptr) return E_POINTER;
    // Without `fetched` the caller could not tell how many of several slots were filled.
    if (fetched == nullptr && wanted > 1) return E_INVALIDARG;
    ULONG count = 0;
    while (count < wanted && position < types.size()) {
        auto* copy = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        // Running out of memory looks like the end of the list: S_FALSE with the copies made so
        // far. The position has not moved past the failed type, so a later call tries it again.
        if (copy == nullptr) break;
        if (FAILED(DeepCopyType(copy, types[position].get()))) {
            CoTaskMemFree(copy);
            break;
        }
        out[count++] = copy;
        ++position;
    }
    if (fetched != nullptr) *fetched = count;
    return count == wanted ? S_OK : S_FALSE;
}

HRESULT MediaTypeEnumerator::Skip(ULONG count) {
    // Compares with what is left instead of adding, which could overflow. With 5 types and
    // position 3, Skip(2) succeeds and Skip(3) stops at 5 with S_FALSE.
    if (count > types.size() - position) {
        position = types.size();
        return S_FALSE;
    }
    position += count;
    return S_OK;
}

HRESULT MediaTypeEnumerator::Reset() {
    position = 0;
    return S_OK;
}

HRESULT MediaTypeEnumerator::Clone(IEnumMediaTypes** copy) {
    if (copy == nullptr) return E_POINTER;
    // The clone shares the type records but moves on its own from the present position.
    MediaTypeEnumerator* clone = Create(types);
    clone->position = position;
    *copy = clone;
    return S_OK;
}
