#include "platform/media/formats/audio_timeline.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavutil/mathematics.h>
}

void AudioTimeline::Reset() {
    queuedFrames = 0;
    joinExactly = false;
}

void AudioTimeline::Rejoin(int64_t kept) {
    queuedFrames = std::max<int64_t>(kept, 0);
    joinExactly = true;
}

AudioTimeline::Placement AudioTimeline::Place(REFERENCE_TIME start, int64_t frames) {
    const int64_t tolerance = joinExactly ? 0 : av_rescale(kTolerance, sampleRate, UNITS);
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
    // Until a frame is played after a rewind, every sample is joined exactly.
    joinExactly = joinExactly && placed.skipFrames == frames;
    return placed;
}
