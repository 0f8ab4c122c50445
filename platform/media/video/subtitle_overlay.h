// What draws the video renderer's subtitles over its pictures: the display, when it draws
// them. The renderer hands it the packets of its subtitle input as they come, each with its
// stream times (those of the segment, as the pictures' are), after the format that a track's
// first sample brings; a flush throws every line away. The display draws the lines of the
// picture it shows at that picture's time, so they keep to the pictures' clock through pauses
// and seeks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dshow/reference_time.h"
#include "platform/media/formats/subtitle_format.h"

class SubtitleOverlay {
public:
    // The track whose packets follow. Streaming thread of the subtitle input.
    virtual void SetFormat(const SubtitleFormat& format) = 0;
    // One packet, whose bytes are valid during the call; `stop` at `start` when its length
    // is not known. Streaming thread of the subtitle input.
    virtual void AddPacket(const uint8_t* data, size_t size, REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
    // Every line goes. Graph thread.
    virtual void Clear() = 0;

protected:
    ~SubtitleOverlay() = default;
};
