/*
 * Compares each sample's start with the frames already queued since Reset and answers with silence
 * to put before it or frames to drop from its front.
 */
#include "platform/media/audio/detail/audio_timeline.h"

#include <algorithm>

extern "C" {
#include <libavutil/mathematics.h>
}

void AudioTimeline::Reset() {
    queuedFrames = 0;
    shortenedFrames = 0;
}

AudioTimeline::Placement AudioTimeline::Place(REFERENCE_TIME start, int64_t frames) {
    const int64_t tolerance = av_rescale(kTolerance, sampleRate, UNITS);
    const int64_t longest = av_rescale(kLongestGap, sampleRate, UNITS);
    // With 100 frames queued and a start at frame 40, offset is -60: if that exceeds the
    // tolerance, 60 frames are skipped, or the whole of a shorter sample.
    const int64_t offset = av_rescale(start, sampleRate, UNITS) - shortenedFrames - queuedFrames;
    Placement placed;
    if (offset > tolerance) {
        placed.silenceFrames = std::min(offset, longest);
        // Later samples keep their distance from this one.
        shortenedFrames += offset - placed.silenceFrames;
    } else if (offset < -tolerance) {
        placed.skipFrames = std::min(-offset, frames);
    }
    queuedFrames += placed.silenceFrames + frames - placed.skipFrames;
    return placed;
}
