// An owning interface pointer: releases its reference when it goes, so no early return
// leaks one. Used by the platform and the tests; the framework counts explicitly.
#pragma once

#include <utility>

#include "platform/com/unknown.h"

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over one reference that the caller already owns.
    static ComPtr Adopt(T* owned) {
        ComPtr result;
        result.pointer = owned;
        return result;
    }
    // Adds a reference of its own.
    static ComPtr Share(T* shared) {
        if (shared != nullptr) shared->AddRef();
        return Adopt(shared);
    }
    ComPtr(const ComPtr& other) : pointer(other.pointer) {
        if (pointer != nullptr) pointer->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(pointer, other.pointer);
        return *this;
    }
    ~ComPtr() { Reset(); }

    T* Get() const { return pointer; }
    T* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }

    // Releases the current reference and returns the place for an out parameter.
    T** Put() {
        Reset();
        return &pointer;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    // Gives the reference to the caller.
    T* Detach() { return std::exchange(pointer, nullptr); }
    void Reset() {
        if (T* old = std::exchange(pointer, nullptr)) old->Release();
    }

    // Asks the object for another interface.
    template <class U>
    HRESULT As(REFIID iid, ComPtr<U>* other) const {
        if (pointer == nullptr) return E_POINTER;
        return pointer->QueryInterface(iid, other->PutVoid());
    }

private:
    T* pointer = nullptr;
};
