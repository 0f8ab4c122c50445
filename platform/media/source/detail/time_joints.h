// The jumps in a file's time stamps that are not the media's own. A file made by joining
// others (chained Ogg streams, MPEG-TS segments put end to end, clusters cut and put back)
// starts its time over at each joint, and a damaged one may leap years ahead. Every packet of
// the streams being read passes here in file order, and its times move so that
//   - no sound runs back by more than kLongestOverlap, no picture stream by more than
//     kLongestReorder: at such a joint everything after it moves to just after the latest end
//     of what came before in any stream, so sound and pictures move together and stay in step;
//   - no stream runs ahead of the latest end of every stream by more than kLongestGap: a gap
//     in all streams at once is shortened to that, all streams together. A gap in the sound
//     while the pictures go on stays whole, since the pictures have run ahead through it;
//   - no packet is presented further than kLongestGap from its decoding time.
// Each move is kept with the file position where it begins, so that a packet read again
// after a seek gets the move it had. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/dshow/reference_time.h"

class TimeJoints {
public:
    // A little over the sound device's period (46 ms): a smaller overlap is trimmed by the
    // renderers, a larger one would lose sound the file has.
    static constexpr REFERENCE_TIME kLongestOverlap = UNITS / 20;
    // The decoding times of pictures are often the library's guesses from their presentation
    // times, which run back by the pictures a decoder reorders: a fraction of a second.
    static constexpr REFERENCE_TIME kLongestReorder = UNITS;
    // No real recording has a longer silence, and the player's stall rule (15 s without
    // progress) must never be near it.
    static constexpr REFERENCE_TIME kLongestGap = UNITS * 10;

    // For a file of `streams` streams whose media starts at file time `start`.
    TimeJoints(int streams, REFERENCE_TIME start);

    // Moves the times of a packet read from the file; `stream` is its own.
    void Mend(AVPacket* packet, const AVStream& stream);
    // After the file moved to (mended) file time `position`: the streams start afresh there.
    void Restart(REFERENCE_TIME position);
    // The file's own time of a mended one, by the moves known so far.
    REFERENCE_TIME FileTimeOf(REFERENCE_TIME mended) const;

private:
    struct Joint {
        int64_t position;      // in the file, of the first packet it moves
        REFERENCE_TIME start;  // the mended time at which it begins
        REFERENCE_TIME shift;  // added to every time from here on
    };
    struct StreamEnd {
        REFERENCE_TIME end = 0;  // mended, of the latest packet
        bool known = false;      // a packet came since the last restart
        REFERENCE_TIME longestStepBack = kLongestOverlap;
    };

    // A time of the stream in `timeBase`, mended by the current shift; false when unknown or
    // when it does not fit.
    bool MendedTime(int64_t value, AVRational timeBase, REFERENCE_TIME* time) const;
    REFERENCE_TIME LatestEnd() const;
    REFERENCE_TIME MoveFor(const StreamEnd* stream, REFERENCE_TIME time) const;
    void Follow(StreamEnd* stream, const AVPacket* packet, REFERENCE_TIME time, AVRational timeBase);
    void ShiftOf(int64_t position);
    bool Note(int64_t position, REFERENCE_TIME start, REFERENCE_TIME move);

    std::vector<Joint> joints;  // in file order, each beginning later than the one before
    std::vector<StreamEnd> streams;
    REFERENCE_TIME restart;  // where the streams started afresh
    size_t region = 0;       // the joint whose stretch the last packet came from
    REFERENCE_TIME shift = 0;  // of that stretch, and of the moves in it that are not kept
};
