// The lines of a text track, laid out and drawn by libass: the track's ASS header with its
// styles, the fonts the file brings beside fontconfig's, the events as they come, and the
// images of those shown at a time, blended into one picture at the size the video is drawn.
// Made (fonts and all) on the streaming thread; then used by one thread at a time.
#pragma once

#include <ass/ass.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dshow/reference_time.h"
#include "platform/media/formats/subtitle_format.h"
#include "platform/media/subtitles/subtitle_scene.h"

class TextLines {
public:
    // Null when libass cannot be set up.
    static std::unique_ptr<TextLines> Create(const std::string& assHeader, const std::vector<SubtitleFont>& fonts);
    ~TextLines();
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    // One event line of the decoder ("ReadOrder,Layer,Style,..."), shown from `start` until
    // `stop`.
    void Add(const std::string& event, REFERENCE_TIME start, REFERENCE_TIME stop);
    void Flush();

    // Draws the events shown at `time` for a picture of the video's own size drawn at the
    // target size; false when the image is the one drawn last time (nothing moved).
    bool Draw(REFERENCE_TIME time, int pictureWidth, int pictureHeight, int targetWidth, int targetHeight,
              SubtitleImage* image);

private:
    TextLines(ASS_Library* library, ASS_Renderer* renderer, ASS_Track* track);

    ASS_Library* library;
    ASS_Renderer* renderer;
    ASS_Track* track;
    int frameWidth = 0;
    int frameHeight = 0;
    int storageWidth = 0;
    int storageHeight = 0;
    bool added = true;  // an event came or went since the last Draw
};
