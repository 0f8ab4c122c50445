/*
 * Tests reference counting and interface lookup in UnknownBase, and string copies in task memory.
 * Probe stands alone or inside Outer: its public IUnknown methods go to Owner(), while the Inner
 * methods work on the probe's own count. That count starts at zero, so a test takes the first
 * reference by a lookup or InnerAddRef, and the release that brings it back to zero deletes the
 * probe. The int passed to the constructor outlives the probe and shows how often it was
 * destroyed.
 */
#include <gtest/gtest.h>

#include "framework/task_string.h"
#include "framework/unknown_base.h"
#include "platform/com/task_memory.h"
#include "platform/com/wide_string.h"

namespace {

constexpr IID IID_IProbe = {0xABCDEF01, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class IProbe : public IUnknown {
public:
    virtual int Value() = 0;

protected:
    // Protected and not virtual: nobody can delete through an IProbe pointer, so a holder has to
    // give it up with Release.
    ~IProbe() = default;
};

// An object with one published interface; counts its destructions.
class Probe : public UnknownBase, public IProbe {
public:
    Probe(IUnknown* outer, int* destroyed) : UnknownBase(outer), destroyed(destroyed) {}
    ~Probe() override {
        ++*destroyed;
        // With no outer object these calls reach the probe's own count, which has already dropped
        // to zero. A plain counter would go 0, 1, 0 here and start a second delete.
        if (selfReference != nullptr) {
            // Take and drop a reference on the dying object itself.
            selfReference->AddRef();
            selfReference->Release();
        }
    }

    // A caller holding the IProbe of an aggregated probe thus counts and queries the outer object,
    // not the probe.
    HRESULT QueryInterface(REFIID iid, void** object) override { return Owner()->QueryInterface(iid, object); }
    ULONG AddRef() override { return Owner()->AddRef(); }
    ULONG Release() override { return Owner()->Release(); }
    int Value() override { return 42; }

    // Adds IProbe to what the base answers; other ids, IUnknown among them, fall through to it.
    HRESULT InnerQueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IProbe) return HandOutInterface(static_cast<IProbe*>(this), object);
        return UnknownBase::InnerQueryInterface(iid, object);
    }

    IProbe* selfReference = nullptr;  // no reference held

private:
    int* destroyed;
};

// An outer object that aggregates a Probe: it owns the probe's inner unknown.
class Outer final : public IUnknown {
public:
    explicit Outer(int* innerDestroyed) : probe(new Probe(this, innerDestroyed)) {
        // Raises the probe's own count from 0 to 1. AddRef on the probe itself would come back to
        // this object, which would then keep itself alive.
        probe->InnerUnknown()->AddRef();
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // IUnknown is answered here, so the identity is the outer object whichever interface is
        // asked.
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return probe->InnerUnknown()->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override {
        // Kept in a local because the member is gone after the delete. Releasing the inner unknown
        // first drops the one reference taken in the constructor.
        const ULONG left = --count;
        if (left == 0) {
            probe->InnerUnknown()->Release();
            delete this;
        }
        return left;
    }
    // Starts with the creator's reference, unlike the probe's count.
    ULONG count = 1;
    Probe* probe;
};

}  // namespace

TEST(UnknownBase, FirstLookupTakesTheFirstReferenceAndOneReleaseDestroys) {
    int destroyed = 0;
    auto* probe = new Probe(nullptr, &destroyed);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(probe->InnerQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, probe->InnerUnknown());
    EXPECT_EQ(unknown->AddRef(), 2u);
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(UnknownBase, PublishedInterfacesShareTheInnerCount) {
    int destroyed = 0;
    auto* probe = new Probe(nullptr, &destroyed);
    IProbe* face = nullptr;
    ASSERT_EQ(probe->InnerQueryInterface(IID_IProbe, reinterpret_cast<void**>(&face)), S_OK);
    EXPECT_EQ(face->Value(), 42);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, probe->InnerUnknown()) << "the identity is the inner unknown";
    // Two lookups left a count of 2, so this release must leave the probe alive.
    face->Release();
    EXPECT_EQ(destroyed, 0);
    unknown->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(UnknownBase, AggregatedObjectDelegatesCountsAndIdentityToItsOwner) {
    int destroyed = 0;
    auto* outer = new Outer(&destroyed);
    IProbe* face = nullptr;
    ASSERT_EQ(outer->QueryInterface(IID_IProbe, reinterpret_cast<void**>(&face)), S_OK);
    EXPECT_EQ(outer->count, 2u) << "the reference went to the owner";
    IUnknown* identity = nullptr;
    ASSERT_EQ(face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(outer));
    // The identity lookup made the outer count 3; these two releases bring it back to the
    // creator's 1.
    identity->Release();
    face->Release();
    EXPECT_EQ(destroyed, 0);
    outer->Release();
    EXPECT_EQ(destroyed, 1) << "the owner releases its inner object when it dies";
}

TEST(UnknownBase, SelfReferenceDroppedDuringDestructionDestroysOnce) {
    int destroyed = 0;
    auto* probe = new Probe(nullptr, &destroyed);
    IUnknown* unknown = nullptr;
    probe->InnerQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    // Stored without AddRef, so the release below still drops the last reference.
    probe->selfReference = static_cast<IProbe*>(probe);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(UnknownBase, AddRefNeverReportsZeroAndFailedLookupsClearTheOutPointer) {
    int destroyed = 0;
    auto* probe = new Probe(nullptr, &destroyed);
    EXPECT_EQ(probe->InnerAddRef(), 1u);
    // A non-null start value shows that the failed lookup itself writes the null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(probe->InnerQueryInterface(GUID{5, 5, 5, {}}, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(probe->InnerQueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Zero here also proves that the two failed lookups took no reference.
    EXPECT_EQ(probe->InnerRelease(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(DuplicateTaskString, CopiesWithTerminatorInTaskMemory) {
    LPWSTR copy = nullptr;
    ASSERT_EQ(DuplicateTaskString(u"In", &copy), S_OK);
    EXPECT_EQ(lstrcmpW(copy, u"In"), 0);
    CoTaskMemFree(copy);
    // An empty string still gets its own allocation, holding just the terminator.
    ASSERT_EQ(DuplicateTaskString(u"", &copy), S_OK);
    EXPECT_EQ(copy[0], 0);
    CoTaskMemFree(copy);
    EXPECT_EQ(DuplicateTaskString(u"x", nullptr), E_POINTER);
    FailNextTaskAllocations(1);
    copy = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(DuplicateTaskString(u"x", &copy), E_OUTOFMEMORY);
    EXPECT_EQ(copy, nullptr);
}
