/*
 * Walks the filters of the graph, appends the content fields each one supplies to the shared text
 * buffer, and finishes with the path and a zero so that the buffer can be shown as one string. The
 * caption is set on the way, so when several filters report a title the last one stays. Nothing
 * else may write to player.textBuffer between the Clear and the final SetWindowTextW.
 */
#include "app/media_information.h"

#include "app/player_state.h"
#include "platform/com/wide_string.h"
#include "platform/dshow/media_content.h"
#include "platform/win32/classes/window.h"

namespace {

using Getter = HRESULT (IAMMediaContent::*)(BSTR*);

// Pairs a label with the getter for its value, so AppendFields handles a new field once it has a
// row in kFields.
struct ContentField {
    const WCHAR* label;
    Getter getter;
};

const ContentField kFields[] = {
    {u"AuthorName:", &IAMMediaContent::get_AuthorName},
    {u"Title:", &IAMMediaContent::get_Title},
    {u"Rating:", &IAMMediaContent::get_Rating},
    {u"Description:", &IAMMediaContent::get_Description},
    {u"Copyright:", &IAMMediaContent::get_Copyright},
    {u"BaseURL:", &IAMMediaContent::get_BaseURL},
    {u"LogoURL:", &IAMMediaContent::get_LogoURL},
    {u"LogoIconURL:", &IAMMediaContent::get_LogoIconURL},
    {u"WatermarkURL:", &IAMMediaContent::get_WatermarkURL},
    {u"MoreInfoURL:", &IAMMediaContent::get_MoreInfoURL},
    {u"MoreInfoBannerImage:", &IAMMediaContent::get_MoreInfoBannerImage},
    {u"MoreInfoBannerURL:", &IAMMediaContent::get_MoreInfoBannerURL},
    {u"MoreInfoText:", &IAMMediaContent::get_MoreInfoText},
};

void AppendText(const WCHAR* text) { player.textBuffer.Append(text, lstrlenW(text)); }

void AppendFields(IAMMediaContent* content, HWND window) {
    for (const ContentField& field : kFields) {
        BSTR value = nullptr;
        // A getter that fails drops its line altogether; one that succeeds with null still leaves
        // the label.
        if (FAILED((content->*field.getter)(&value))) continue;
        AppendText(field.label);
        if (value != nullptr) AppendText(value);
        AppendText(u"\r\n");
        if (field.getter == &IAMMediaContent::get_Title && value != nullptr && value[0] != 0) {
            SetWindowTextW(window, value);
        }
        SysFreeString(value);
    }
}

void AppendFilterFields(IBaseFilter* filter, HWND window) {
    IAMMediaContent* content = nullptr;
    if (FAILED(filter->QueryInterface(IID_IAMMediaContent, reinterpret_cast<void**>(&content)))) return;
    AppendFields(content, window);
    content->Release();
}

}  // namespace

void ShowMediaInformation(HWND window) {
    player.textBuffer.Clear();
    IEnumFilters* filters = nullptr;
    if (SUCCEEDED(player.graph->EnumFilters(&filters))) {
        IBaseFilter* filter = nullptr;
        // At the end Next returns S_FALSE, which SUCCEEDED would accept, so the result is compared
        // with S_OK itself.
        while (filters->Next(1, &filter, nullptr) == S_OK) {
            AppendFilterFields(filter, window);
            filter->Release();
        }
        filters->Release();
    }
    AppendText(u"FilePath:");
    player.textBuffer.Append(MediaPath(), MediaPathLength());
    player.textBuffer.Append(0);
    SetWindowTextW(player.infoEdit, player.textBuffer.Data());
}
