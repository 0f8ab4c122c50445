// The files one run plays, one window lifetime each, in order. What follows the current file
// is decided while its window lives: by default nothing (a user's close ends the run); the
// file ending by itself goes on to the next, and the queue's controls choose another. GUI
// thread only.
#pragma once

#include <vector>

#include "app/wide_text.h"

class PlayQueue {
public:
    // Appends a path (without a terminator; the queue adds one).
    void Add(const WCHAR* path, int32_t length);

    bool Empty() const { return entries.empty(); }
    int32_t Count() const { return static_cast<int32_t>(entries.size()); }
    int32_t CurrentIndex() const { return current; }
    // The current path with its terminator, which its count includes.
    const WideText& Current() const { return entries[static_cast<size_t>(current)]; }
    bool HasNext() const { return current + 1 < Count(); }
    bool HasPrevious() const { return current > 0; }

    // Once the current window has closed, the next file plays (the end of the queue, if none).
    void PlayNextWhenClosed() { following = current + 1; }
    // Once the current window has closed, the previous file plays; false (and nothing
    // changes) for the first file.
    bool PlayPreviousWhenClosed();
    // `paths` take the place of every file after the current one, and the first of them
    // follows it. Empty `paths` change nothing.
    void ReplaceRest(std::vector<WideText> paths);
    // `path` (terminated) goes right after the current file and follows it; the rest of the
    // queue comes after it.
    void InsertNext(WideText path);

    // Moves on to the file chosen to follow, when one was, and makes the next window's default
    // the end again. False when the run is over.
    bool Advance();

private:
    std::vector<WideText> entries;
    int32_t current = 0;
    int32_t following = -1;
};
