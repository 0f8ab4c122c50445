// The media source's subtitle output: one subtitle track at a time, of the file's subtitle
// streams and then the subtitle files beside it, or none. Each packet goes downstream as the
// file holds it, stamped with its times from the start of the segment; the first sample of a
// track carries the track's format (SubtitleFormat, with the fonts the file brings). A stream's
// packets are taken as the other outputs read the file, never read ahead for; a file's lines
// are read whole the first time it is shown.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/source/detail/source_stream_pin.h"

struct SubtitleTrack {
    int stream = -1;   // the file's subtitle stream, or -1 for a file beside it
    std::string path;  // that file's name bytes
    std::u16string language;
    std::u16string title;
};

class SubtitleOutputPin : public SourceStreamPin {
public:
    using SourceStreamPin::SourceStreamPin;

    int TrackCount() const { return static_cast<int>(tracks.size()); }
    const SubtitleTrack& Track(int track) const { return tracks[static_cast<size_t>(track)]; }
    // The track shown, or -1 for none.
    int CurrentTrack() const { return current; }
    // Shows `track` (or none, -1) from `position` (media time) on. Not streaming;
    // ChooseStreams follows.
    virtual void SwitchTrack(int track, REFERENCE_TIME position) = 0;

protected:
    std::vector<SubtitleTrack> tracks;
    std::atomic<int> current{-1};
};

// The source and its lock outlive the pin. `tracks` holds at least one; `first` is the one
// shown at the start, or -1.
std::unique_ptr<SubtitleOutputPin> MakeSubtitleOutputPin(MediaSource* source, CriticalSection* lock,
                                                         std::vector<SubtitleTrack> tracks, int first);
