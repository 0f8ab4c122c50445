#include "platform/media/source/detail/time_joints.h"

#include <algorithm>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

namespace {

// A damaged file may have a joint at every packet: beyond this many the times still move,
// but the moves are not kept for seeking.
constexpr size_t kMostJoints = 4096;

constexpr AVRational kUnits{1, UNITS};

// Whether `later` lies more than `limit` after `earlier`, for any two times.
bool MoreThanAfter(REFERENCE_TIME later, REFERENCE_TIME earlier, REFERENCE_TIME limit) {
    REFERENCE_TIME difference = 0;
    if (__builtin_sub_overflow(later, earlier, &difference)) return later > earlier;
    return difference > limit;
}

// A time of the stream moved by `shift`; unchanged when unknown or when it would not fit.
int64_t Shifted(int64_t value, REFERENCE_TIME shift, AVRational timeBase) {
    if (value == AV_NOPTS_VALUE || shift == 0) return value;
    const int64_t step = av_rescale_q(shift, kUnits, timeBase);
    int64_t moved = 0;
    if (step == INT64_MIN || __builtin_add_overflow(value, step, &moved) || moved == AV_NOPTS_VALUE) return value;
    return moved;
}

}  // namespace

TimeJoints::TimeJoints(int count, REFERENCE_TIME start)
    : joints{{-1, INT64_MIN, 0}}, streams(static_cast<size_t>(std::max(count, 0))), restart(start) {}

void TimeJoints::Mend(AVPacket* packet, const AVStream& of) {
    const AVRational timeBase = of.time_base;
    ShiftOf(packet->pos);
    REFERENCE_TIME decoded = 0;
    REFERENCE_TIME presented = 0;
    const bool hasDecoded = MendedTime(packet->dts, timeBase, &decoded);
    const bool hasPresented = MendedTime(packet->pts, timeBase, &presented);
    // No decoder holds a picture back for that long: such a presentation time is damage.
    if (hasDecoded && hasPresented &&
        (MoreThanAfter(presented, decoded, kLongestGap) || MoreThanAfter(decoded, presented, kLongestGap))) {
        packet->pts = packet->dts;
    }
    const int index = packet->stream_index;
    const AVMediaType type = of.codecpar->codec_type;
    // Subtitles come and go at times of their own, and only move with the others.
    const bool watched = type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO;
    if (watched && index >= 0 && static_cast<size_t>(index) < streams.size()) {
        // Decoding times never run back within a stream; presentation times do, for pictures
        // decoded ahead of their turn, so only a leap ahead shows in them.
        if (hasDecoded) {
            StreamEnd& stream = streams[static_cast<size_t>(index)];
            stream.longestStepBack = type == AVMEDIA_TYPE_AUDIO ? kLongestOverlap : kLongestReorder;
            Follow(&stream, packet, decoded, timeBase);
        } else if (hasPresented) {
            const REFERENCE_TIME move = MoveFor(nullptr, presented);
            if (move != 0) Note(packet->pos, presented + move, move);
        }
    }
    packet->pts = Shifted(packet->pts, shift, timeBase);
    packet->dts = Shifted(packet->dts, shift, timeBase);
}

// A packet of the stream decoded at mended time `time`: any move it asks for, then the
// stream's end.
void TimeJoints::Follow(StreamEnd* stream, const AVPacket* packet, REFERENCE_TIME time, AVRational timeBase) {
    const REFERENCE_TIME move = MoveFor(stream, time);
    if (move != 0 && Note(packet->pos, time + move, move)) time += move;
    REFERENCE_TIME end = time;
    if (packet->duration > 0) {
        const REFERENCE_TIME duration = av_rescale_q(packet->duration, timeBase, kUnits);
        if (duration == INT64_MIN || __builtin_add_overflow(time, duration, &end)) end = time;
    }
    stream->end = stream->known ? std::max(stream->end, end) : end;
    stream->known = true;
}

void TimeJoints::Restart(REFERENCE_TIME position) {
    for (StreamEnd& stream : streams) stream.known = false;
    restart = position;
    // The stretch the position lies in, until the packets' own positions tell.
    size_t at = joints.size() - 1;
    while (at > 0 && joints[at].start > position) --at;
    region = at;
    shift = joints[at].shift;
}

REFERENCE_TIME TimeJoints::FileTimeOf(REFERENCE_TIME mended) const {
    size_t at = joints.size() - 1;
    while (at > 0 && joints[at].start > mended) --at;
    REFERENCE_TIME file = 0;
    return __builtin_sub_overflow(mended, joints[at].shift, &file) ? mended : file;
}

REFERENCE_TIME TimeJoints::LatestEnd() const {
    REFERENCE_TIME latest = restart;
    for (const StreamEnd& stream : streams) {
        if (stream.known) latest = std::max(latest, stream.end);
    }
    return latest;
}

bool TimeJoints::MendedTime(int64_t value, AVRational timeBase, REFERENCE_TIME* time) const {
    if (value == AV_NOPTS_VALUE) return false;
    const REFERENCE_TIME file = av_rescale_q(value, timeBase, kUnits);
    return file != INT64_MIN && !__builtin_add_overflow(file, shift, time);
}

// How far a packet at mended time `time` must move: to the latest end of all streams after
// a joint that runs back behind its stream's end (for a decoding time, of a known stream), to
// kLongestGap after it from a leap ahead.
REFERENCE_TIME TimeJoints::MoveFor(const StreamEnd* stream, REFERENCE_TIME time) const {
    const REFERENCE_TIME latest = LatestEnd();
    REFERENCE_TIME target = 0;
    if (stream != nullptr && stream->known && MoreThanAfter(stream->end, time, stream->longestStepBack)) {
        target = latest;
    } else if (MoreThanAfter(time, latest, kLongestGap) && latest <= INT64_MAX - kLongestGap) {
        target = latest + kLongestGap;
    } else {
        return 0;
    }
    REFERENCE_TIME move = 0;
    return __builtin_sub_overflow(target, time, &move) ? 0 : move;
}

// The move of the stretch of the file a packet at `position` comes from, once the packet
// crosses into another stretch; a packet of no known position keeps the current one.
void TimeJoints::ShiftOf(int64_t position) {
    if (position < 0) return;
    const auto after = std::upper_bound(joints.begin(), joints.end(), position,
                                        [](int64_t at, const Joint& joint) { return at < joint.position; });
    const auto at = static_cast<size_t>(after - joints.begin()) - 1;
    if (at == region) return;
    region = at;
    shift = joints[at].shift;
}

// Takes the move into the shift (false when the sum would not fit) and keeps it for seeking
// when it is the first of its place in the file.
bool TimeJoints::Note(int64_t position, REFERENCE_TIME start, REFERENCE_TIME move) {
    REFERENCE_TIME moved = 0;
    if (__builtin_add_overflow(shift, move, &moved)) return false;
    shift = moved;
    const Joint& last = joints.back();
    if (position <= last.position || start <= last.start || joints.size() >= kMostJoints) return true;
    joints.push_back({position, start, shift});
    region = joints.size() - 1;
    return true;
}
