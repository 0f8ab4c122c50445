#include "framework/unknown_base.h"

#include <cassert>

namespace {

ULONG ReportedCount(LONG value) {
    // Compared unsigned, as the count is reported: anything below 1 reads as 1.
    const auto count = static_cast<ULONG>(value);
    return count < 1 ? 1 : count;
}

}  // namespace

UnknownBase::UnknownBase(IUnknown* outer) : inner(*this), owner(outer != nullptr ? outer : &inner) {}

UnknownBase::~UnknownBase() = default;

HRESULT UnknownBase::InnerQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown) return HandOutInterface(InnerUnknown(), object);
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG UnknownBase::InnerAddRef() {
    ++refCount;
    return ReportedCount(refCount.load());
}

ULONG UnknownBase::InnerRelease() {
    const LONG left = --refCount;
    assert(left >= 0 && "released more often than referenced");
    if (left == 0) {
        // Held at 1 while the destructor runs, so a reference taken and dropped during
        // destruction cannot destroy the object a second time.
        refCount = 1;
        delete this;
        return 0;
    }
    return ReportedCount(refCount.load());
}
