// The object base of every filter-side object. Each object has an inner (non-delegating)
// unknown that holds the reference count and answers interface lookups, and an owner to
// which every published interface delegates QueryInterface, AddRef and Release: the outer
// object when the object is aggregated, otherwise its own inner unknown.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

class UnknownBase {
public:
    // `outer` is kept without a reference; null makes the object its own owner. The count
    // starts at 0: the creator takes the first reference through a lookup.
    explicit UnknownBase(IUnknown* outer);
    UnknownBase(const UnknownBase&) = delete;
    UnknownBase& operator=(const UnknownBase&) = delete;

    // On success *object holds a new reference (on the owner, for published interfaces).
    virtual HRESULT InnerQueryInterface(REFIID iid, void** object);
    // Never returns 0. Any thread.
    virtual ULONG InnerAddRef();
    // Destroys the object when the count reaches 0 and returns 0. Any thread.
    virtual ULONG InnerRelease();
    virtual ~UnknownBase();

    IUnknown* Owner() const { return owner; }
    // The inner unknown: lookups and counts that reach this object itself.
    IUnknown* InnerUnknown() { return &inner; }

    // Stores `face` in *object and adds a reference through it. E_POINTER without *object.
    template <class Interface>
    static HRESULT HandOutInterface(Interface* face, void** object) {
        if (object == nullptr) return E_POINTER;
        *object = face;
        face->AddRef();
        return S_OK;
    }

private:
    // Routes the three IUnknown calls of the inner unknown to the virtual inner operations.
    class Inner final : public IUnknown {
    public:
        explicit Inner(UnknownBase& object) : object(object) {}
        HRESULT QueryInterface(REFIID iid, void** result) override { return object.InnerQueryInterface(iid, result); }
        ULONG AddRef() override { return object.InnerAddRef(); }
        ULONG Release() override { return object.InnerRelease(); }

    private:
        UnknownBase& object;
    };

    Inner inner;
    IUnknown* owner;
    std::atomic<LONG> refCount{0};
};
