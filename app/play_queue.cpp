/*
 * Edits touch only the entries after the current one, so `current` stays valid while its window
 * lives; Advance alone moves it. Inserting may reallocate the vector, so a reference from
 * Current() must not be kept across an edit.
 */
#include "app/play_queue.h"

#include <iterator>
#include <utility>

void PlayQueue::Add(const WCHAR* path, int32_t length) {
    WideText entry;
    entry.Append(path, length);
    entry.Append(0);
    entries.push_back(std::move(entry));
}

bool PlayQueue::PlayPreviousWhenClosed() {
    if (!HasPrevious()) return false;
    following = current - 1;
    return true;
}

// With A, B, C queued and A current, the paths X, Y leave A, X, Y, and X follows.
void PlayQueue::ReplaceRest(std::vector<WideText> paths) {
    if (paths.empty()) return;
    entries.erase(entries.begin() + current + 1, entries.end());
    entries.insert(entries.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    PlayNextWhenClosed();
}

void PlayQueue::InsertNext(WideText path) {
    entries.insert(entries.begin() + current + 1, std::move(path));
    PlayNextWhenClosed();
}

bool PlayQueue::Advance() {
    // Taking the choice also clears it, so it serves for one close only. Past the last file
    // `following` equals Count(), which ends the run and leaves `current` as it was.
    const int32_t chosen = std::exchange(following, -1);
    if (chosen < 0 || chosen >= Count()) return false;
    current = chosen;
    return true;
}
