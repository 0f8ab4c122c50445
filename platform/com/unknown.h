// The root interface of every object: identity, interface lookup and reference counting.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
public:
    // On success *object holds one new reference owned by the caller; on failure it is null.
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects die through Release, never through a pointer to an interface.
    ~IUnknown() = default;
};
