// A drag of files from another program of a test's X desktop, as a file manager makes it: the
// X drag-and-drop protocol (XDND) from a source window of its own connection, the files
// offered as a text/uri-list. Independent of the window system under test.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

enum class DragOutcome {
    Dropped,   // the target took the drag and finished the drop
    Refused,   // the target did not take the drag; nothing was dropped
    Failed,    // no answer in time, or the display did not answer
};

// Drags `uriList` (lines ending in CR LF) over the top-level window `target` (its X window,
// which says it takes XDND) to the point (x, y) of the screen and drops it there when the
// target takes it; answers the target's requests for the data until it has finished.
DragOutcome DragOnto(const std::string& display, uint32_t target, int x, int y, const std::string& uriList,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
