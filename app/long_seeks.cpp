#include "app/long_seeks.h"

#include <algorithm>

#include "app/controls.h"
#include "app/player_state.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/extended_seeking.h"
#include "platform/dshow/filter.h"

namespace {

// As `<` goes back to the start of a file, PgUp goes back to the start of a chapter it is
// more than this far into, and to the chapter before it otherwise.
constexpr double kBackToStartAfter = 5.0;
constexpr double kStepWithoutChapters = 0.1;

void AddMarks(IAMExtendedSeeking* marks, std::vector<double>* starts) {
    LONG count = 0;
    if (FAILED(marks->get_MarkerCount(&count))) return;
    for (LONG marker = 1; marker <= count; ++marker) {
        double seconds = 0.0;
        if (SUCCEEDED(marks->GetMarkerTime(marker, &seconds))) starts->push_back(seconds);
    }
}

// Every chapter start the graph's filters know, and the media's start, in order.
std::vector<double> ChapterStarts() {
    std::vector<double> starts{0.0};
    ComPtr<IEnumFilters> filters;
    if (player.graph == nullptr || FAILED(player.graph->EnumFilters(filters.Put()))) return starts;
    ComPtr<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        ComPtr<IAMExtendedSeeking> marks;
        if (SUCCEEDED(filter.As(IID_IAMExtendedSeeking, &marks))) AddMarks(marks.Get(), &starts);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

}  // namespace

bool ChapterStepTarget(const std::vector<double>& starts, double position, bool forward, double* target) {
    const auto after = std::upper_bound(starts.begin(), starts.end(), position);
    if (forward) {
        if (after == starts.end()) return false;
        *target = *after;
        return true;
    }
    if (after == starts.begin()) return false;
    const auto playing = after - 1;
    *target = position - *playing > kBackToStartAfter || playing == starts.begin() ? *playing : *(playing - 1);
    return true;
}

void StepChapter(bool forward) {
    PollPosition();
    const std::vector<double> starts = ChapterStarts();
    if (starts.size() < 2) {
        if (player.duration > 0.0) StepBy((forward ? 1.0 : -1.0) * kStepWithoutChapters * player.duration);
        return;
    }
    double target = 0.0;
    if (!ChapterStepTarget(starts, player.currentPosition, forward, &target)) return;
    player.currentPosition = target;
    SeekTo(target);
}

void SeekToStart() {
    player.currentPosition = 0.0;
    SeekTo(0.0);
}
