// The descriptive fields that a source filter reports from its file's tags. Each getter
// returns a BSTR owned by the caller (free it with SysFreeString), or fails when the file
// has no such field.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

constexpr IID IID_IAMMediaContent = {0xFA2AA8F4, 0x8B62, 0x11D0, {0xA5, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

class IAMMediaContent : public IUnknown {
public:
    virtual HRESULT get_AuthorName(BSTR* text) = 0;
    virtual HRESULT get_Title(BSTR* text) = 0;
    virtual HRESULT get_Rating(BSTR* text) = 0;
    virtual HRESULT get_Description(BSTR* text) = 0;
    virtual HRESULT get_Copyright(BSTR* text) = 0;
    virtual HRESULT get_BaseURL(BSTR* text) = 0;
    virtual HRESULT get_LogoURL(BSTR* text) = 0;
    virtual HRESULT get_LogoIconURL(BSTR* text) = 0;
    virtual HRESULT get_WatermarkURL(BSTR* text) = 0;
    virtual HRESULT get_MoreInfoURL(BSTR* text) = 0;
    virtual HRESULT get_MoreInfoBannerImage(BSTR* text) = 0;
    virtual HRESULT get_MoreInfoBannerURL(BSTR* text) = 0;
    virtual HRESULT get_MoreInfoText(BSTR* text) = 0;

protected:
    ~IAMMediaContent() = default;
};
