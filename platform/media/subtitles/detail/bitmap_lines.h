// The pictures of a bitmap track (PGS, DVB, VobSub): each decoded set of them shown from its
// start until its own end or the start of the next set, whichever comes first (a set without
// pictures clears the screen). Sets long over are let go. Used by one thread at a time.
#pragma once

#include <deque>
#include <vector>

#include "platform/dshow/reference_time.h"
#include "platform/media/subtitles/detail/subtitle_decoder.h"
#include "platform/media/subtitles/subtitle_scene.h"

class BitmapLines {
public:
    // Takes the decoded set's pictures (converted to premultiplied pixels) on a canvas of
    // the size it states, else the format's; 0 x 0 for the video's.
    void Add(const DecodedSubtitle& decoded, int canvasWidth, int canvasHeight);
    void Flush();

    // The set shown at `time`, or null; its canvas size in *width and *height (0 for the
    // video's own). `index` tells one set from another.
    const std::vector<SubtitleImage>* At(REFERENCE_TIME time, int* width, int* height, size_t* index) const;

private:
    struct Set {
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        int width = 0;
        int height = 0;
        size_t number = 0;
        std::vector<SubtitleImage> pictures;
    };
    std::deque<Set> sets;  // by start
    size_t added = 0;
};
