// The media source's audio output: offers the decoder's own layout, then 32-bit float, and
// streams in buffers of about 50 ms stamped with the stream's own times from the start of the
// segment (a buffer never spans a jump in those times). A gap in those times goes as empty
// samples a second apart. It plays one of the file's audio tracks at a time; every other
// track is decoded, when switched to, into the format the connection agreed on, so the
// amplifier and the renderer go on with the same stream.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/media/source/detail/audio_decoder.h"
#include "platform/media/source/detail/source_stream_pin.h"

class AudioOutputPin : public SourceStreamPin {
public:
    struct Track {
        int stream;  // the file's stream
        std::unique_ptr<AudioDecoder> decoder;
    };

    using SourceStreamPin::SourceStreamPin;

    int TrackCount() const { return static_cast<int>(tracks.size()); }
    int TrackStream(int track) const { return tracks[static_cast<size_t>(track)].stream; }
    int CurrentTrack() const { return current; }
    // Plays `track` from `position` (media time) on, decoded into the connection's format.
    // Not streaming; ChooseStreams follows.
    virtual void SwitchTrack(int track, REFERENCE_TIME position) = 0;
    // Frames handed downstream by all tracks' decoders, and the media time at which the last
    // of the current track's ends. Any thread.
    void Decoding(int64_t* framesDelivered, REFERENCE_TIME* soundEnd) const;

protected:
    std::vector<Track> tracks;
    std::atomic<int> current{0};
};

// The source and its lock outlive the pin; the pin owns the tracks' decoders (at least one)
// and starts with `first`.
std::unique_ptr<AudioOutputPin> MakeAudioOutputPin(MediaSource* source, CriticalSection* lock,
                                                   std::vector<AudioOutputPin::Track> tracks, int first);
