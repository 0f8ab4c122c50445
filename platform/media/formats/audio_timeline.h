// Where each audio sample goes among the frames queued for the device, so that it plays at
// its own time: the audio renderer's clock counts the frames played, so a sample that starts
// after the end of what is queued gets silence before it (a gap in the stream, or a late
// start; an empty sample only the silence), and one that starts before that end loses the
// overlap. Differences within the tolerance are rounding and codec delay, and are ignored, so
// that a stream without gaps plays sample for sample. The source has already mended the
// stream's times (no joint runs them back by more than a device period, no gap in all
// streams lasts more than ten seconds), so an overlap is small and a gap is the file's own.
// Used by one thread at a time.
#pragma once

#include <cstdint>

#include "platform/dshow/reference_time.h"

class AudioTimeline {
public:
    // About two video frames: far beyond rounding and the delay of any audio codec, and
    // still below what an ear notices against the picture.
    static constexpr REFERENCE_TIME kTolerance = UNITS * 40 / 1000;

    struct Placement {
        int64_t silenceFrames = 0;  // silence to queue before the sample
        int64_t skipFrames = 0;     // frames at the sample's start not to play (at most all)
    };

    explicit AudioTimeline(int sampleRate = 0) : sampleRate(sampleRate) {}

    // A new segment: stream time 0 is the next frame queued.
    void Reset();
    // A flush within the segment threw away what the device had not taken: `kept` frames of
    // the segment are left. The times go on from there, and the next sample is joined to
    // them exactly (no tolerance), so that nothing repeats or goes missing where it meets
    // what was played.
    void Rejoin(int64_t kept);
    // Places a sample of `frames` frames (0 for an empty one) that starts at stream time
    // `start`.
    Placement Place(REFERENCE_TIME start, int64_t frames);
    // Places a sample without a time right after what is queued.
    void Follow(int64_t frames) {
        queuedFrames += frames;
        joinExactly = false;
    }

private:
    int sampleRate;
    int64_t queuedFrames = 0;  // frames queued since the reset, silence included
    bool joinExactly = false;
};
