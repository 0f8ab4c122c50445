#include "platform/media/formats/audio_timeline.h"

#include <cstdint>

extern "C" {
#include <libavutil/mathematics.h>
}

void AudioTimeline::Reset() { queuedFrames = 0; }

AudioTimeline::Placement AudioTimeline::Place(REFERENCE_TIME start, int64_t frames) {
    const int64_t tolerance = av_rescale(kTolerance, sampleRate, UNITS);
    const int64_t at = av_rescale(start, sampleRate, UNITS);
    int64_t offset = 0;
    Placement placed;
    // A time beyond any frame count plays the sample on from the one before.
    if (at == INT64_MIN || __builtin_sub_overflow(at, queuedFrames, &offset)) {
        Follow(frames);
        return placed;
    }
    if (offset > tolerance) {
        placed.silenceFrames = offset;
    } else if (offset < -tolerance) {
        placed.skipFrames = offset <= -frames ? frames : -offset;
    }
    queuedFrames += placed.silenceFrames + frames - placed.skipFrames;
    return placed;
}
