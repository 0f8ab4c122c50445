// The descriptive fields that a source filter reports from its file's tags. Each getter
// returns a BSTR owned by the caller (free it with SysFreeString), or fails when the file
// has no such field. IAMMediaContent has the fields every file may have; IAMMediaContent2
// any other by name.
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

// The fields by their names, in the order the player lists them.
struct MediaContentField {
    const WCHAR* name;
    HRESULT (IAMMediaContent::*get)(BSTR* text);
};

inline constexpr MediaContentField kMediaContentFields[] = {
    {u"AuthorName", &IAMMediaContent::get_AuthorName},
    {u"Title", &IAMMediaContent::get_Title},
    {u"Rating", &IAMMediaContent::get_Rating},
    {u"Description", &IAMMediaContent::get_Description},
    {u"Copyright", &IAMMediaContent::get_Copyright},
    {u"BaseURL", &IAMMediaContent::get_BaseURL},
    {u"LogoURL", &IAMMediaContent::get_LogoURL},
    {u"LogoIconURL", &IAMMediaContent::get_LogoIconURL},
    {u"WatermarkURL", &IAMMediaContent::get_WatermarkURL},
    {u"MoreInfoURL", &IAMMediaContent::get_MoreInfoURL},
    {u"MoreInfoBannerImage", &IAMMediaContent::get_MoreInfoBannerImage},
    {u"MoreInfoBannerURL", &IAMMediaContent::get_MoreInfoBannerURL},
    {u"MoreInfoText", &IAMMediaContent::get_MoreInfoText},
};

constexpr IID IID_IAMMediaContent2 = {0xCE8F78C1, 0x74D9, 0x11D2, {0xB0, 0x9D, 0x00, 0xA0, 0xC9, 0xA8, 0x11, 0x17}};

class IAMMediaContent2 : public IUnknown {
public:
    // The parameter `name` of media entry `entry`: entry 0 is the file itself, whose
    // parameters are its tags by their names ("album", "track"; without regard to case).
    // Fails when the entry has no such parameter; `name` stays the caller's.
    virtual HRESULT get_MediaParameter(LONG entry, BSTR name, BSTR* value) = 0;

protected:
    ~IAMMediaContent2() = default;
};
