/*
 * Walks the filters of the graph and gathers what each one reports into a single text for the
 * information box. The text grows in player.textBuffer, which the timer also uses for the position
 * text, so it goes to the control before the function returns.
 */
#include "app/media_information.h"

#include "app/player_state.h"
#include "platform/com/wide_string.h"
#include "platform/dshow/media_content.h"
#include "platform/win32/classes/window.h"

namespace {

void AppendText(const WCHAR* text) { player.textBuffer.Append(text, lstrlenW(text)); }

void AppendFields(IAMMediaContent* content, HWND window) {
    for (const MediaContentField& field : kMediaContentFields) {
        BSTR value = nullptr;
        // A getter that fails drops its field altogether, while one that succeeds with a null
        // string still leaves a line with the name and a colon.
        if (FAILED((content->*field.get)(&value))) continue;
        AppendText(field.name);
        AppendText(u":");
        if (value != nullptr) AppendText(value);
        AppendText(u"\r\n");
        // With several titles the last one found stays as the caption; an empty title never
        // replaces it.
        if (field.get == &IAMMediaContent::get_Title && value != nullptr && value[0] != 0) {
            SetWindowTextW(window, value);
        }
        // The string belongs to the caller, and SysFreeString accepts null.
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
        // The end of the list is S_FALSE, which SUCCEEDED would take for another filter, hence the
        // exact test.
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
