/*
 * Turns a filter graph into plain values for the media controls. The constructor asks the graph
 * for its interfaces and reads what it keeps for good: whether there is a picture, the length and
 * the tags. Read asks the held interfaces again at each call for state, position and full screen.
 * An interface the graph lacks leaves its pointer empty, and the reads that need it are skipped,
 * so the defaults stand.
 */
#include "platform/session/player_graph.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/dshow/filter.h"
#include "platform/dshow/media_content.h"
#include "platform/session/volume_scale.h"

namespace {

// A field that already has text is left alone, so the first filter with a value wins; an empty
// string leaves the field open for the next filter. The getter hands over the BSTR, which is freed
// here once copied.
void TakeFirst(IAMMediaContent* content, HRESULT (IAMMediaContent::*getter)(BSTR*), std::u16string* field) {
    BSTR value = nullptr;
    if (!field->empty() || FAILED((content->*getter)(&value)) || value == nullptr) return;
    *field = value;
    SysFreeString(value);
}

void TakeFirstParameter(IAMMediaContent2* content, const WCHAR* name, std::u16string* field) {
    if (!field->empty()) return;
    BSTR key = SysAllocString(name);
    BSTR value = nullptr;
    // Both strings are freed below on every path, which also covers null, as SysFreeString accepts
    // it.
    if (key != nullptr && SUCCEEDED(content->get_MediaParameter(0, key, &value)) && value != nullptr) *field = value;
    SysFreeString(value);
    SysFreeString(key);
}

// The leading number of a track tag ("3", " 03", "3/12"); 0 for none or one too large.
int32_t LeadingNumber(const std::u16string& text) {
    size_t at = text.find_first_not_of(u' ');
    int64_t number = 0;
    // Stopping once the number passes INT32_MAX keeps the 64-bit sum from overflowing however long
    // the tag is: "2147483648" ends the loop one above the limit and gives 0. An empty or blank
    // text starts at npos and never enters the loop.
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9' && number <= INT32_MAX; ++at) {
        number = number * 10 + (text[at] - u'0');
    }
    return number <= INT32_MAX ? static_cast<int32_t>(number) : 0;
}

}  // namespace

int64_t MicrosecondsOf(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e6)); }

PlayerGraph::PlayerGraph(IGraphBuilder* graph, PlayerVolume volume) : volume(volume) {
    graph->QueryInterface(IID_IMediaControl, control.PutVoid());
    graph->QueryInterface(IID_IMediaPosition, position.PutVoid());
    ComPtr<IBasicVideo> basicVideo;
    LONG width = 0;
    // A width above zero decides, not the mere presence of IBasicVideo; without it `video` stays
    // empty and full screen reads as false.
    if (SUCCEEDED(graph->QueryInterface(IID_IBasicVideo, basicVideo.PutVoid())) &&
        SUCCEEDED(basicVideo->get_VideoWidth(&width)) && width > 0) {
        graph->QueryInterface(IID_IVideoWindow, video.PutVoid());
    }
    hasVideo = static_cast<bool>(video);
    REFTIME duration = 0;
    if (position && SUCCEEDED(position->get_Duration(&duration))) lengthUs = MicrosecondsOf(duration);
    ReadTags(graph);
}

void PlayerGraph::ReadTags(IGraphBuilder* graph) {
    ComPtr<IEnumFilters> filters;
    if (FAILED(graph->EnumFilters(filters.Put()))) return;
    ComPtr<IBaseFilter> filter;
    std::u16string track;
    // The end of the list is S_FALSE, itself a success code, so the test must be for S_OK.
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        ComPtr<IAMMediaContent> content;
        if (FAILED(filter.As(IID_IAMMediaContent, &content))) continue;
        TakeFirst(content.Get(), &IAMMediaContent::get_Title, &title);
        TakeFirst(content.Get(), &IAMMediaContent::get_AuthorName, &author);
        ComPtr<IAMMediaContent2> parameters;
        if (FAILED(filter.As(IID_IAMMediaContent2, &parameters))) continue;
        TakeFirstParameter(parameters.Get(), u"album", &album);
        TakeFirstParameter(parameters.Get(), u"track", &track);
    }
    // Parsed only after the walk: the first filter with a track text settles it, even where that
    // text has no leading number and gives 0.
    trackNumber = LeadingNumber(track);
}

PlayerSnapshot PlayerGraph::Read() const {
    PlayerSnapshot snapshot;
    OAFilterState state = State_Stopped;
    // The zero timeout asks for the state without waiting for a change under way to finish.
    if (control && SUCCEEDED(control->GetState(0, &state))) {
        snapshot.running = state == State_Running;
        snapshot.paused = state == State_Paused;
    }
    REFTIME now = 0;
    if (position && SUCCEEDED(position->get_CurrentPosition(&now))) snapshot.positionUs = MicrosecondsOf(now);
    // A level of -2000 reads as 0.1; without a volume function the snapshot keeps 1.0.
    if (volume != nullptr) snapshot.volume = AmplitudeOfVolume(volume());
    LONG mode = OAFALSE;
    snapshot.fullScreen = video && SUCCEEDED(video->get_FullScreenMode(&mode)) && mode != OAFALSE;
    return snapshot;
}
