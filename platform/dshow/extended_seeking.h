// The marks a source filter knows in its file: the starts of its chapters. Graph thread.
#pragma once

#include "platform/com/unknown.h"

constexpr IID IID_IAMExtendedSeeking = {0xFA2AA8F9, 0x8B62, 0x11D0, {0xA5, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

class IAMExtendedSeeking : public IUnknown {
public:
    // How many marks the file has; 0 for none.
    virtual HRESULT get_MarkerCount(LONG* count) = 0;
    // Where mark `marker` (1 to the count, in the order of their times) lies, in seconds from
    // the start of the media; E_INVALIDARG for a mark that does not exist.
    virtual HRESULT GetMarkerTime(LONG marker, double* seconds) = 0;

protected:
    ~IAMExtendedSeeking() = default;
};
